// The panel's texts on Linux: a sans-serif face that covers Cyrillic, chosen by fontconfig,
// and code-page texts rendered by FreeType into 8-bit coverage images for OpenGL.
#pragma once

#include "codepage.h"

#include <memory>
#include <string>
#include <vector>

// One rendered line. Rows run bottom-up (row 0 is the bottom row), as glTexImage2D and
// glDrawPixels take them with GL_UNPACK_ALIGNMENT 1; each byte is coverage 0..255.
struct TextCoverage {
    int iWidth = 0;     // pixels: the pen's advance over the whole text (0 for "")
    int iHeight = 0;    // pixels: the face's line height at this size (ascent + descent)
    int iBaseline = 0;  // rows from the bottom row up to the baseline (the descent)
    std::vector<unsigned char> aCoverage;  // iWidth * iHeight bytes
};

class TextRasteriser {
public:
    // Asks fontconfig for sans-serif faces (regular and bold) whose characters include the
    // whole Russian alphabet; ready() is false when none is installed or FreeType fails.
    TextRasteriser();
    ~TextRasteriser();
    TextRasteriser(const TextRasteriser&) = delete;
    TextRasteriser& operator=(const TextRasteriser&) = delete;

    bool ready() const;
    // The font files chosen (the bold one may be the regular face, then emboldened).
    const std::string& regular_file() const;
    const std::string& bold_file() const;

    // Renders zero-terminated code-page text (1251 or 1252) at pixel_size pixels per em.
    // Bytes the code page leaves undefined and control bytes are skipped. An empty image
    // (width 0) for an empty text, a size outside 1..512, or a rasteriser that is not ready.
    TextCoverage render(const char* text, CodePage page, int pixel_size, bool bold);

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
};

// True when the font file's characters include А..я, Ё and ё (fontconfig's character set of
// that file). Used to choose the face and by the tests.
bool font_covers_russian(const char* font_file);
