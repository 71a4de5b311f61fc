// OpenGL 1.1 and the utility library for the scene's files. Windows' GL headers use its
// calling-convention macros, so windows.h comes first there; elsewhere the GL headers
// stand alone.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>
