/*
 * Turns the host's raw inputs into decisions without touching the screen: the command line into a
 * switch request, a list of pixel-format descriptions into a 1-based choice or a fallback
 * description, a window message plus run flags into a close action, and window handles into their
 * saver objects through a small fixed array. The command-line path runs skip_program_name, then
 * parse_switch, which uses read_handle_number and widen_handle for a preview handle.
 * pick_pixel_format filters each description through format_qualifies before it weighs depth. The
 * window map keeps its pairs packed at the front of the array, with nCount marking the end.
 */
#include "host_rules.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Stops at the first byte that is not a space or tab, which may be the terminating zero, so it
// never runs past the string's end.
const char* skip_blanks(const char* psz) {
    while (is_blank(*psz)) ++psz;
    return psz;
}

}  // namespace

// ---------------------------------------------------------------- command line

const char* skip_program_name(const char* pszLine, const char* (*next_char)(const char*)) {
    const char* p = pszLine;
    if (*p == '"') {
        // A quoted name may hold blanks; step over the closing quote, if there is one.
        p = next_char(p);
        while (*p != '\0' && *p != '"') p = next_char(p);
        if (*p == '"') ++p;
    } else {
        while (static_cast<unsigned char>(*p) > ' ') ++p;
    }
    while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') ++p;
    // Blanks here are any byte up to and including the space, so control characters after the name
    // are skipped too; for `"my saver.scr"  /p 123` the result points at `/p`, and for a name
    // alone it points at the terminating zero.
    return p;
}

bool read_handle_number(const char* psz, std::uint64_t* pValue) {
    std::uint64_t v = 0;
    // Stops at the first non-digit without complaint, so "12abc" reads 12 and a line with no
    // digits reads 0.
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
        const unsigned digit = static_cast<unsigned>(*psz - '0');
        // The check comes before the multiply: v * 10 + digit exceeds UINT64_MAX exactly when v
        // exceeds (UINT64_MAX - digit) / 10, so the value never wraps, and *pValue is left
        // untouched on failure.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    *pValue = v;
    return true;
}

std::uint64_t widen_handle(std::uint64_t uValue) {
    // Example: 4294967295 fits in 32 bits, becomes the int32 -1 and widens to all 64 bits set; 100
    // stays 100; 4294967296 is returned unchanged.
    if (uValue > UINT32_MAX) return uValue;
    return static_cast<std::uint64_t>(
        static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(uValue))));
}

SwitchRequest parse_switch(const char* pszLine) {
    // Starts as Invalid, so any unlisted letter, and a p or l without a usable handle, comes back
    // as Invalid.
    SwitchRequest r = {SwitchKind::Invalid, 0, nullptr};
    const char* p = pszLine;
    while (*p == '-' || *p == '/' || is_blank(*p)) ++p;
    switch (*p) {
    // Nothing left after the leading punctuation means no switch at all.
    case '\0':
        r.kind = SwitchKind::Configure;
        break;
    case 's':
    case 'S':
        r.kind = SwitchKind::FullScreen;
        break;
    case 'p':
    case 'P':
    case 'l':
    case 'L': {
        // v stays 0 when no digits follow and 0 is refused, so a bare "/p" is Invalid.
        std::uint64_t v = 0;
        // An overflowing number is no handle at all, not some other handle.
        if (read_handle_number(skip_blanks(p + 1), &v) && v != 0) {
            r.kind = SwitchKind::Preview;
            r.uHandle = widen_handle(v);
        }
        break;
    }
    case 'w':
    case 'W':
        r.kind = SwitchKind::Windowed;
        // The rest is not parsed here; it may be just the terminating zero.
        r.pszRest = skip_blanks(p + 1);
        break;
    case 'c':
    case 'C':
        r.kind = SwitchKind::ConfigureForeground;
        break;
    case 'a':
    case 'A':
        r.kind = SwitchKind::Password;
        r.pszRest = skip_blanks(p + 1);
        break;
    default:
        break;
    }
    return r;
}

// ---------------------------------------------------------------- pixel formats

int wanted_depth_bits(unsigned uRequest) {
    // 16 wins when both depth bits are set; 0 means no depth wish.
    if (uRequest & kRequestDepth16) return 16;
    if (uRequest & kRequestDepth32) return 32;
    return 0;
}

// A generic format that also carries the accelerated flag does not count as software.
bool is_generic_software(std::uint32_t dwFlags) {
    return (dwFlags & kPfdGenericFormat) && !(dwFlags & kPfdGenericAccelerated);
}

bool format_qualifies(const PixelFormatInfo& pfi, unsigned uRequest, int iWantedColorBits) {
    if (!(pfi.dwFlags & kPfdSupportOpenGL)) return false;
    // A bitmap target ignores double buffering; a window target must match the double-buffer wish
    // exactly, whether it is set or clear.
    if (uRequest & kRequestBitmap) {
        if (!(pfi.dwFlags & kPfdDrawToBitmap)) return false;
    } else {
        if (!(pfi.dwFlags & kPfdDrawToWindow)) return false;
        const bool bDouble = (pfi.dwFlags & kPfdDoubleBuffer) != 0;
        if (bDouble != ((uRequest & kRequestDoubleBuffer) != 0)) return false;
    }
    if (pfi.iPixelType != kPfdTypeRgba) return false;
    // Exact colour depth, not at least: a 32-bit format does not satisfy a 24-bit wish.
    if (pfi.cColorBits != iWantedColorBits) return false;
    if ((uRequest & kRequestGenericOnly) && !is_generic_software(pfi.dwFlags)) return false;
    if ((uRequest & kRequestNoSystemPalette) && (pfi.dwFlags & kPfdNeedSystemPalette))
        return false;
    return true;
}

int pick_pixel_format(const PixelFormatInfo* aFormats, int nFormats, unsigned uRequest,
                      int iWantedColorBits) {
    const int iWantedDepth = wanted_depth_bits(uRequest);
    int iWithDepth = 0;  // without a depth wish: the last qualifying format that has one
    for (int i = 0; i < nFormats; ++i) {
        const PixelFormatInfo& pfi = aFormats[i];
        if (!format_qualifies(pfi, uRequest, iWantedColorBits)) continue;
        // With a depth wish the first qualifying format with at least that depth wins at once.
        // Without one, the first qualifying format with no depth buffer wins, failing that the
        // last qualifying one with a depth buffer. Example: only indices 2 (depth 24) and 6 (depth
        // 0) qualify and there is no wish, so 7 is returned; had only index 2 qualified, 3.
        if (iWantedDepth != 0) {
            if (pfi.cDepthBits >= iWantedDepth) return i + 1;
        } else if (pfi.cDepthBits == 0) {
            return i + 1;
        } else {
            iWithDepth = i + 1;
        }
    }
    return iWithDepth;
}

PixelFormatInfo fallback_pixel_format(unsigned uRequest, int iWantedColorBits) {
    PixelFormatInfo pfi = {kPfdSupportOpenGL, kPfdTypeRgba, iWantedColorBits,
                           wanted_depth_bits(uRequest)};
    if (uRequest & kRequestDoubleBuffer) pfi.dwFlags |= kPfdDoubleBuffer;
    pfi.dwFlags |= (uRequest & kRequestBitmap) ? kPfdDrawToBitmap : kPfdDrawToWindow;
    // A no-system-palette or generic-only request adds the bitmap flag even for a window target,
    // so the description can carry both draw flags.
    if (uRequest & (kRequestNoSystemPalette | kRequestGenericOnly))
        pfi.dwFlags |= kPfdDrawToBitmap;
    return pfi;
}

// ---------------------------------------------------------------- close rules

CloseAction close_rule(unsigned uMsg, std::uintptr_t wParam, const CloseFlags& flags) {
    // Order matters: the close and password rows answer before the password-dialog check below, so
    // they still get through while the dialog is up.
    if (flags.bNoCloseOnInput || flags.bClosing) return CloseAction::Default;
    switch (uMsg) {
    case msg::kClose:
        return flags.bWin95 ? CloseAction::VerifyThenClose : CloseAction::Close;
    case msg::kApp:
        return flags.bWin95 ? CloseAction::VerifyPassword : CloseAction::Default;
    default:
        break;
    }
    if (flags.bCheckInProgress) return CloseAction::Default;
    switch (uMsg) {
    case msg::kShowWindow:
        // Only a show (wParam non-zero) hides the cursor; a hide goes to the default procedure.
        return wParam != 0 ? CloseAction::HideCursor : CloseAction::Default;
    case msg::kActivateApp:
        // Losing activation (wParam 0) ends the run; gaining it does not.
        return wParam == 0 ? CloseAction::PostClose : CloseAction::Default;
    case msg::kSetCursor:
        return CloseAction::HideCursorHandled;
    case msg::kKeyDown:
    case msg::kSysKeyDown:
    case msg::kLButtonDown:
    case msg::kRButtonDown:
    case msg::kMButtonDown:
        return CloseAction::PostClose;
    case msg::kMouseMove:
        // A move is only a candidate here; the caller decides with mouse_moved_enough against its
        // reference point.
        return CloseAction::CheckMouse;
    default:
        return CloseAction::Default;
    }
}

bool mouse_moved_enough(long xRef, long yRef, long x, long y) {
    // In 64 bits: screen coordinates far apart must not overflow the distance.
    const std::int64_t dx = static_cast<std::int64_t>(x) - xRef;
    const std::int64_t dy = static_cast<std::int64_t>(y) - yRef;
    // City-block distance strictly above the threshold: a move of (3, 1) totals 4 and keeps
    // running, (3, 2) totals 5 and closes.
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > kMouseThreshold;
}

// ---------------------------------------------------------------- window map

void map_clear(WindowMap& map) {
    // Every slot is nulled, not just the counted ones, so no stale pointer stays behind nCount.
    for (auto& pair : map.aPairs) pair = {nullptr, nullptr};
    map.nCount = 0;
}

namespace {

// The count as far as the array reaches, whatever was stored.
int map_size(const WindowMap& map) {
    if (map.nCount < 0) return 0;
    // Example: nCount 12 reads as 10 and -3 as 0, so the loops never index outside aPairs.
    return map.nCount > WindowMap::kCapacity ? WindowMap::kCapacity : map.nCount;
}

int map_index(const WindowMap& map, const void* hwnd) {
    const int n = map_size(map);
    for (int i = 0; i < n; ++i)
        if (map.aPairs[i].hwnd == hwnd) return i;
    return -1;
}

}  // namespace

bool map_add(WindowMap& map, const void* hwnd, SaverWindow* pssw) {
    if (hwnd == nullptr || pssw == nullptr) return false;
    const int i = map_index(map, hwnd);
    // A handle already present is not added twice; the answer is whether its stored object is
    // non-null, and the new object is dropped.
    if (i >= 0) return map.aPairs[i].pssw != nullptr;
    // Checked on the raw nCount rather than map_size, so a count outside 0 to kCapacity-1 refuses
    // to add.
    if (map.nCount < 0 || map.nCount >= WindowMap::kCapacity) return false;
    map.aPairs[map.nCount++] = {hwnd, pssw};
    return true;
}

bool map_remove(WindowMap& map, const void* hwnd) {
    if (hwnd == nullptr) return false;
    const int i = map_index(map, hwnd);
    if (i < 0) return false;
    const int n = map_size(map);
    // Shifting keeps the pairs packed in insertion order; the freed last slot is nulled and the
    // count becomes the clamped size minus one.
    for (int j = i; j + 1 < n; ++j) map.aPairs[j] = map.aPairs[j + 1];
    map.aPairs[n - 1] = {nullptr, nullptr};
    map.nCount = n - 1;
    return true;
}

SaverWindow* map_find(const WindowMap& map, const void* hwnd) {
    // A null handle returns null before any search.
    if (hwnd == nullptr) return nullptr;
    const int i = map_index(map, hwnd);
    return i < 0 ? nullptr : map.aPairs[i].pssw;
}
