// Replacing a city file on Windows: the C library's rename refuses an existing target.
#include "file_io.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

bool commit_file(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool replace_file(const char* source, const char* target) {
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool discard_file(const char* path) { return DeleteFileA(path) != 0; }
