// Platform steps of rewriting a city file safely (file_posix.cpp / file_win32.cpp).
#pragma once

#include <cstdio>

// Pushes a written file's bytes to the disk before it replaces the old one.
bool commit_file(std::FILE* file);
// Replaces target by source (same folder); false when it could not.
bool replace_file(const char* source, const char* target);
// Removes a file, never a directory; false when nothing was removed.
bool discard_file(const char* path);
