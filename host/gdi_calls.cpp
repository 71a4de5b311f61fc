// The system's GDI functions, as the saver calls them unless a test puts its own in.
#include "gdi_calls.h"

GdiCalls gGdi = {GetDC,        ReleaseDC,    CreateCompatibleDC, DeleteDC,
                 CreateBitmap, DeleteObject, SelectObject,       CreateFontA,
                 CreatePalette};
