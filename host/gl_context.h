// glscrnsv: the pixel format, the OpenGL context of the run's window and its frames.
#pragma once

#include <windows.h>

struct SaverWindow;

// Chooses and sets the pixel format, makes the context current; null on failure.
HGLRC make_gl_context(SaverWindow* pssw);
void present_frame(SaverWindow* pssw);
int choose_pixel_format(HDC hdc, unsigned uRequest);
BOOL set_pixel_format(HDC hdc, unsigned uRequest, PIXELFORMATDESCRIPTOR* ppfd);
// Makes the context and runs the init hook; false when the window must close.
BOOL start_gl(SaverWindow* pssw);
void set_viewport(SaverWindow* pssw);
