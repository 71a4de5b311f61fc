// Replacing a city file on POSIX systems (native builds and tests).
#include "file_io.h"

#include <cstdio>
#include <unistd.h>

bool commit_file(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

// rename() replaces the target in one step.
bool replace_file(const char* source, const char* target) { return std::rename(source, target) == 0; }

bool discard_file(const char* path) { return unlink(path) == 0; }
