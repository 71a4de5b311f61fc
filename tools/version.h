// The version the command-line tools report with --version.
#pragma once

constexpr const char* kCorvelleVersion = "1.4";
