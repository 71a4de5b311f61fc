// Fontconfig chooses the faces, FreeType renders them.
#include "font_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

namespace {

bool charset_covers_russian(FcCharSet* set) {
    if (set == nullptr) return false;
    for (FcChar32 c = 0x0410; c <= 0x044F; ++c)
        if (!FcCharSetHasChar(set, c)) return false;
    return FcCharSetHasChar(set, 0x0401) && FcCharSetHasChar(set, 0x0451);
}

// The first font, in fontconfig's order of preference for sans-serif text in Russian at
// this weight, that really has the Russian letters; "" when none does.
std::string choose_font(int weight, int& face_index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ru"));
    if (pattern == nullptr) return "";
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::string file;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && file.empty(); ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* path = nullptr;
        FcCharSet* set = nullptr;
        int found_weight = 0;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) continue;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !charset_covers_russian(set)) continue;
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
        // The sort puts near weights first; a bold request takes only a bold face, so that a
        // regular one is emboldened instead of standing in for it.
        if (FcPatternGetInteger(font, FC_WEIGHT, 0, &found_weight) == FcResultMatch &&
            weight >= FC_WEIGHT_BOLD && found_weight < FC_WEIGHT_DEMIBOLD)
            continue;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &face_index) != FcResultMatch) face_index = 0;
        file = reinterpret_cast<const char*>(path);
    }
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

struct TextRasteriser::Faces {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;  // null: the regular face, emboldened
    std::string regular_file, bold_file;
};

TextRasteriser::TextRasteriser() : faces_(new Faces) {
    if (!FcInit()) return;
    int regular_index = 0, bold_index = 0;
    faces_->regular_file = choose_font(FC_WEIGHT_REGULAR, regular_index);
    faces_->bold_file = choose_font(FC_WEIGHT_BOLD, bold_index);
    if (faces_->regular_file.empty() || FT_Init_FreeType(&faces_->library) != 0) return;
    if (FT_New_Face(faces_->library, faces_->regular_file.c_str(), regular_index, &faces_->regular) != 0) {
        faces_->regular = nullptr;
        return;
    }
    if (faces_->bold_file.empty() ||
        FT_New_Face(faces_->library, faces_->bold_file.c_str(), bold_index, &faces_->bold) != 0) {
        faces_->bold = nullptr;
        faces_->bold_file = faces_->regular_file;
    }
}

TextRasteriser::~TextRasteriser() {
    if (faces_->bold != nullptr) FT_Done_Face(faces_->bold);
    if (faces_->regular != nullptr) FT_Done_Face(faces_->regular);
    if (faces_->library != nullptr) FT_Done_FreeType(faces_->library);
}

bool TextRasteriser::ready() const { return faces_->regular != nullptr; }
const std::string& TextRasteriser::regular_file() const { return faces_->regular_file; }
const std::string& TextRasteriser::bold_file() const { return faces_->bold_file; }

TextCoverage TextRasteriser::render(const char* text, CodePage page, int pixel_size, bool bold) {
    TextCoverage image;
    if (!ready() || text == nullptr || pixel_size < 1 || pixel_size > 512) return image;
    const bool synthetic_bold = bold && faces_->bold == nullptr;
    FT_Face face = bold && !synthetic_bold ? faces_->bold : faces_->regular;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return image;

    std::vector<char32_t> chars;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const char32_t c = code_point_of(*p, page);
        if (c >= 0x20) chars.push_back(c);
    }
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    image.iHeight = std::max(1, ascent + descent);
    image.iBaseline = descent;

    // Two passes: the advance gives the width, then each glyph is placed on the pen.
    const FT_Int32 load = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
    auto load_glyph = [&](char32_t c) {
        if (FT_Load_Char(face, c, load) != 0) return false;
        if (synthetic_bold) FT_GlyphSlot_Embolden(face->glyph);
        return true;
    };
    long pen = 0;  // 26.6
    for (char32_t c : chars)
        if (load_glyph(c)) pen += face->glyph->advance.x;
    image.iWidth = static_cast<int>((pen + 63) >> 6);
    if (image.iWidth <= 0) {
        image.iWidth = 0;
        return image;
    }
    image.aCoverage.assign(static_cast<std::size_t>(image.iWidth) * image.iHeight, 0);

    pen = 0;
    for (char32_t c : chars) {
        if (!load_glyph(c)) continue;
        FT_GlyphSlot slot = face->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = static_cast<int>(pen >> 6) + slot->bitmap_left;
        // Row r of the glyph (top-down) lies at top_row - r in the bottom-up image.
        const int top_row = image.iBaseline + slot->bitmap_top - 1;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const int y = top_row - static_cast<int>(r);
            if (y < 0 || y >= image.iHeight) continue;
            const unsigned char* src = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= image.iWidth) continue;
                unsigned char& dst = image.aCoverage[static_cast<std::size_t>(y) * image.iWidth + x];
                dst = std::max(dst, src[col]);  // glyphs that touch keep the stronger pixel
            }
        }
        pen += slot->advance.x;
    }
    return image;
}

bool font_covers_russian(const char* font_file) {
    if (font_file == nullptr || !FcInit()) return false;
    int count = 0;
    FcBlanks* blanks = nullptr;
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(font_file), 0, blanks, &count);
    if (pattern == nullptr) return false;
    FcCharSet* set = nullptr;
    const bool covers = FcPatternGetCharSet(pattern, FC_CHARSET, 0, &set) == FcResultMatch &&
                        charset_covers_russian(set);
    FcPatternDestroy(pattern);
    return covers;
}
