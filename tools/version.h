// The version the command-line tools report, and their answer to --help and --version.
#pragma once

#include "corvelle_version.h"

#include <cstdio>
#include <cstring>

constexpr const char* kCorvelleVersion = CORVELLE_VERSION;

// True when the only argument is --help (or -h) or --version, after printing the usage
// or "NAME VERSION" on standard output: the tool then ends with exit code 0.
inline bool answered_help_or_version(int argc, char** argv, const char* name, const char* usage) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(usage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, kCorvelleVersion);
        return true;
    }
    return false;
}
