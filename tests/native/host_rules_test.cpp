// The host's rules without a screen: the command-line switch, the pixel-format choice,
// the close rules and the window map.
#include "host_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Moves to the next character but stays on the terminating zero, so skip_program_name, which is
// handed this as its way of stepping, can never be walked past the end of the line; for "ab" it
// returns the pointer to "b".
const char* step(const char* p) { return *p != '\0' ? p + 1 : p; }

// A quoted name runs to its closing quote, spaces inside included, and the switch may follow that
// quote directly; an unquoted name ends at the first blank. The blanks after the name are skipped,
// including a tab and the \x01 control character, and a quote that never closes swallows the rest
// of the line.
TEST(SkipProgramName, QuotedOrNotAndTheBlanksAfter) {
    const struct {
        const char* line;
        const char* rest;
    } cases[] = {
        {"Corvelle.scr /s", "/s"},
        {"\"C:\\Program Files\\Corvelle.scr\" /p 1234", "/p 1234"},
        {"\"C:\\My Saver\\c.scr\"/s", "/s"},
        {"Corvelle.scr", ""},
        {"\"C:\\x y\\Corvelle.scr\"", ""},
        {"\"unterminated name /s", ""},  // the name runs to the end
        {"c.scr \t  \x01/w  title", "/w  title"},
        {"", ""},
    };
    // The input line is streamed after the check so a failing case names itself.
    for (const auto& c : cases) EXPECT_STREQ(skip_program_name(c.line, step), c.rest) << c.line;
}

// Only leading decimal digits are read. An empty or non-digit start still succeeds with 0, and
// reading stops at the first other character. The call fails only once the value passes 2^64-1.
TEST(ReadHandleNumber, DecimalDigitsWithoutOverflow) {
    const struct {
        const char* text;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"", true, 0},
        {"x12", true, 0},
        {"1234", true, 1234},
        {"65548 trailing", true, 65548},
        {"4294967295", true, 4294967295u},
        {"4294967296", true, 4294967296u},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},  // one past 64 bits
        {"99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // The output is preset to a value no case expects, so a success that left it untouched
        // cannot pass; on failure the output is not looked at.
        std::uint64_t v = 12345;
        EXPECT_EQ(read_handle_number(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// An input whose upper 32 bits are zero is read as a signed 32-bit value: 0x80000000 has its top
// bit set and becomes 0xffffffff80000000, while 0x7fffffff stays. Anything that already uses the
// upper half is returned unchanged.
TEST(WidenHandle, ThirtyTwoBitValuesAreSignExtended) {
    const struct {
        std::uint64_t in, out;
    } cases[] = {
        {0x1234, 0x1234},
        {0x7fffffff, 0x7fffffff},
        {0x80000000, 0xffffffff80000000},
        {0xfffffffe, 0xfffffffffffffffe},
        {0x100000000, 0x100000000},  // already wider than 32 bits: as it is
        {0xffffffff80001234, 0xffffffff80001234},
    };
    // std::hex prints a failing input in hex, where the sign bit is easy to see.
    for (const auto& c : cases) EXPECT_EQ(widen_handle(c.in), c.out) << std::hex << c.in;
}

// Blanks, slashes and dashes before the letter are skipped, and the letter alone decides, in
// either case; nothing at all means Configure. P and L both give Preview, whose number is read and
// widened as above, so 2147483649 (0x80000001) becomes 0xffffffff80000001. A zero, missing,
// negative or overflowing number makes the request Invalid. W and A give the text after the letter
// without its leading blanks. An unknown letter, a digit or a non-ASCII byte is Invalid.
TEST(ParseSwitch, LettersPrefixesAndParameters) {
    const struct {
        const char* line;
        SwitchKind kind;
        std::uint64_t handle;
        const char* rest;  // null: not looked at
    } cases[] = {
        {"/s", SwitchKind::FullScreen, 0, nullptr},
        {"-S", SwitchKind::FullScreen, 0, nullptr},
        {" /s", SwitchKind::FullScreen, 0, nullptr},
        {"//s", SwitchKind::FullScreen, 0, nullptr},
        {"s", SwitchKind::FullScreen, 0, nullptr},
        {"- /-s", SwitchKind::FullScreen, 0, nullptr},
        {"/screen", SwitchKind::FullScreen, 0, nullptr},  // only the first letter counts
        {"", SwitchKind::Configure, 0, nullptr},
        {"  / -", SwitchKind::Configure, 0, nullptr},
        {"/c", SwitchKind::ConfigureForeground, 0, nullptr},
        {"/c:123456", SwitchKind::ConfigureForeground, 0, nullptr},
        {"C", SwitchKind::ConfigureForeground, 0, nullptr},
        {"/p 1234", SwitchKind::Preview, 1234, nullptr},
        {"/P1234", SwitchKind::Preview, 1234, nullptr},
        {"/l   1234", SwitchKind::Preview, 1234, nullptr},
        {"/L 1234", SwitchKind::Preview, 1234, nullptr},
        {"/p 2147483649", SwitchKind::Preview, 0xffffffff80000001, nullptr},
        {"/p 0", SwitchKind::Invalid, 0, nullptr},
        {"/p", SwitchKind::Invalid, 0, nullptr},
        {"/p   ", SwitchKind::Invalid, 0, nullptr},
        {"/p -5", SwitchKind::Invalid, 0, nullptr},
        {"/p 99999999999999999999999", SwitchKind::Invalid, 0, nullptr},
        {"/w", SwitchKind::Windowed, 0, ""},
        {"/W  any text", SwitchKind::Windowed, 0, "any text"},
        {"/a 5678", SwitchKind::Password, 0, "5678"},
        {"A", SwitchKind::Password, 0, ""},
        {"/x", SwitchKind::Invalid, 0, nullptr},
        {"/?", SwitchKind::Invalid, 0, nullptr},
        {"1234", SwitchKind::Invalid, 0, nullptr},
        {"\xe9", SwitchKind::Invalid, 0, nullptr},
    };
    for (const auto& c : cases) {
        const SwitchRequest r = parse_switch(c.line);
        // Both kinds are compared as int so a failure prints numbers rather than the raw bytes of
        // the enum.
        EXPECT_EQ(static_cast<int>(r.kind), static_cast<int>(c.kind)) << '"' << c.line << '"';
        // The handle is checked only for Preview rows, so other kinds may leave it however they
        // like.
        if (c.kind == SwitchKind::Preview) {
            EXPECT_EQ(r.uHandle, c.handle) << c.line;
        }
        if (c.rest != nullptr) {
            // A null tail stops the test at that case before the string comparison, so the failure
            // says plainly that no tail came back.
            ASSERT_NE(r.pszRest, nullptr) << c.line;
            EXPECT_STREQ(r.pszRest, c.rest) << c.line;
        }
    }
}

// ---------------------------------------------------------------- pixel formats

constexpr std::uint32_t kWindowGl = kPfdSupportOpenGL | kPfdDrawToWindow;
// This window format carries both buffers, which is what requests with the double-buffer bit (1)
// need.
constexpr std::uint32_t kDoubleGl = kWindowGl | kPfdDoubleBuffer;
constexpr std::uint32_t kGeneric = kPfdGenericFormat;

// The arguments come in colour, depth, type order, while the struct is filled as flags, type,
// colour, depth. RGBA is the default pixel type.
PixelFormatInfo fmt(std::uint32_t flags, int color, int depth, int type = kPfdTypeRgba) {
    return {flags, type, color, depth};
}

// The request bits work as follows in these cases. Bit 1 asks for double buffering, which a window
// format must match exactly either way. Bit 16 asks for a bitmap target, and then buffering does
// not matter. Bit 64 takes only generic formats that are not accelerated. Bit 32 (preview) refuses
// a format that needs the system palette but not one that needs a plain palette. The colour bits
// must equal the given 24, and the type must be RGBA.
TEST(FormatQualifies, EachConditionOnItsOwn) {
    const struct {
        const char* what;
        PixelFormatInfo pfi;
        unsigned request;
        bool ok;
    } cases[] = {
        {"double-buffered window format", fmt(kDoubleGl, 24, 16), 3, true},
        {"no OpenGL", fmt(kDoubleGl & ~kPfdSupportOpenGL, 24, 16), 3, false},
        {"not to a window", fmt(kDoubleGl & ~kPfdDrawToWindow, 24, 16), 3, false},
        {"single buffer asked, double offered", fmt(kDoubleGl, 24, 16), 2, false},
        {"double asked, single offered", fmt(kWindowGl, 24, 16), 3, false},
        {"single for single", fmt(kWindowGl, 24, 0), 0, true},
        {"colour index", fmt(kDoubleGl, 24, 16, 1), 3, false},
        {"other colour depth", fmt(kDoubleGl, 32, 16), 3, false},
        {"bitmap asked, window offered", fmt(kDoubleGl, 24, 16), 16 | 2, false},
        {"bitmap, any buffering", fmt(kPfdSupportOpenGL | kPfdDrawToBitmap | kPfdDoubleBuffer, 24, 0), 16, true},
        {"generic only: accelerated refused", fmt(kDoubleGl | kGeneric | kPfdGenericAccelerated, 24, 16), 64 | 3, false},
        {"generic only: device format refused", fmt(kDoubleGl, 24, 16), 64 | 3, false},
        {"generic only: software taken", fmt(kDoubleGl | kGeneric, 24, 16), 64 | 3, true},
        {"preview refuses the system palette", fmt(kDoubleGl | kPfdNeedSystemPalette, 24, 16), 32 | 3, false},
        {"full screen takes it", fmt(kDoubleGl | kPfdNeedSystemPalette, 24, 16), 3, true},
        {"a plain palette is fine in preview", fmt(kDoubleGl | kPfdNeedPalette, 24, 16), 32 | 3, true},
    };
    // The third argument is the colour depth every format must have exactly.
    for (const auto& c : cases) EXPECT_EQ(format_qualifies(c.pfi, c.request, 24), c.ok) << c.what;
}

// The result counts formats from 1 and is 0 when none qualifies. With bit 2 (16-bit depth) or bit
// 4 (32-bit depth), the first qualifying format at least that deep wins, and 16 is used when both
// bits are set. With neither bit, the first depthless format wins, or else the last qualifying one
// with depth.
TEST(PickPixelFormat, FirstDeepEnoughOrTheBestWithoutDepth) {
    // The first entry is single-buffered and so fails the double-buffer request; the answer 2 is
    // the first of the two left.
    const PixelFormatInfo onlyDepth24[] = {fmt(kWindowGl, 24, 24), fmt(kDoubleGl, 24, 24),
                                           fmt(kDoubleGl, 24, 24)};
    const PixelFormatInfo shallowFirst[] = {fmt(kDoubleGl, 24, 8), fmt(kDoubleGl, 24, 16),
                                            fmt(kDoubleGl, 24, 32)};
    const PixelFormatInfo depthFirst[] = {fmt(kDoubleGl, 24, 24), fmt(kDoubleGl, 24, 16),
                                          fmt(kDoubleGl, 24, 0), fmt(kDoubleGl, 24, 32)};
    const PixelFormatInfo allWithDepth[] = {fmt(kDoubleGl, 24, 24), fmt(kDoubleGl, 24, 16),
                                            fmt(kWindowGl, 24, 32)};
    // Colour bits of 16 and 32 both differ from 24, so nothing here qualifies.
    const PixelFormatInfo nothing[] = {fmt(kWindowGl, 16, 16), fmt(kDoubleGl, 32, 24)};
    // Request 35 is preview (32), 16-bit depth (2) and double buffering (1), so the first entry's
    // system palette sends the pick to the second.
    const PixelFormatInfo sysPalette[] = {fmt(kDoubleGl | kPfdNeedSystemPalette, 24, 16),
                                          fmt(kDoubleGl, 24, 16)};
    const struct {
        const char* what;
        const PixelFormatInfo* formats;
        int count;
        unsigned request;
        int index;
    } cases[] = {
        {"16 bits asked, only 24-bit depth: the first of them", onlyDepth24, 3, 3, 2},
        {"16 asked: shallower skipped", shallowFirst, 3, 3, 2},
        {"32 asked", shallowFirst, 3, 5, 3},
        {"16 wins over 32 when both bits are set", shallowFirst, 3, 7, 2},
        {"no depth asked: the depthless one wins though later", depthFirst, 4, 1, 3},
        {"no depth asked, none depthless: the last with depth", allWithDepth, 3, 1, 2},
        {"nothing qualifies", nothing, 2, 3, 0},
        {"empty list", nothing, 0, 3, 0},
        {"preview skips the system palette", sysPalette, 2, 35, 2},
        {"full screen takes the first", sysPalette, 2, 3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pick_pixel_format(c.formats, c.count, c.request, 24), c.index) << c.what;
}

// The fallback targets a window by default, a bitmap alone for bit 16, and both for preview (32)
// or generic-only (64) requests. Bit 1 adds double buffering. The depth is 16 for bit 2, 32 for
// bit 4 and 0 otherwise.
TEST(FallbackPixelFormat, FlagsFromTheRequest) {
    const struct {
        unsigned request;
        std::uint32_t flags;
        int depth;
    } cases[] = {
        {3, kPfdSupportOpenGL | kPfdDoubleBuffer | kPfdDrawToWindow, 16},
        {0, kPfdSupportOpenGL | kPfdDrawToWindow, 0},
        {5, kPfdSupportOpenGL | kPfdDoubleBuffer | kPfdDrawToWindow, 32},
        {16 | 2, kPfdSupportOpenGL | kPfdDrawToBitmap, 16},
        {35, kPfdSupportOpenGL | kPfdDoubleBuffer | kPfdDrawToWindow | kPfdDrawToBitmap, 16},
        {64 | 1, kPfdSupportOpenGL | kPfdDoubleBuffer | kPfdDrawToWindow | kPfdDrawToBitmap, 0},
    };
    for (const auto& c : cases) {
        const PixelFormatInfo pfi = fallback_pixel_format(c.request, 24);
        EXPECT_EQ(pfi.dwFlags, c.flags) << c.request;
        EXPECT_EQ(pfi.cDepthBits, c.depth) << c.request;
        // In every case here the colour bits come from the second argument and the type is RGBA,
        // whatever the request.
        EXPECT_EQ(pfi.cColorBits, 24) << c.request;
        EXPECT_EQ(pfi.iPixelType, kPfdTypeRgba) << c.request;
    }
}

// ---------------------------------------------------------------- close rules

TEST(MouseMovedEnough, CityBlockDistanceAboveFour) {
    // A move counts once |dx| + |dy| passes 4: (3, 1) sums to 4 and is not enough, while (3, 2)
    // sums to 5 and is. (-2, -2) shows the signs are dropped before summing.
    const struct {
        long dx, dy;
        bool moved;
    } cases[] = {
        {0, 0, false},  {3, 1, false},  {3, 2, true},   {4, 0, false}, {5, 0, true},
        {0, -4, false}, {-2, -2, false}, {-3, 2, true}, {1, -4, true},  {-5, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mouse_moved_enough(100, 200, 100 + c.dx, 200 + c.dy), c.moved)
            << c.dx << "," << c.dy;
}

// The gap between the two extremes is 2^32 - 1, past what a 32-bit long holds, yet it must still
// count as a move rather than wrap to a small or negative distance.
TEST(MouseMovedEnough, FarApartCoordinatesDoNotOverflow) {
    EXPECT_TRUE(mouse_moved_enough(-2147483647L - 1, 0, 2147483647L, 0));
    EXPECT_TRUE(mouse_moved_enough(0, 2147483647L, 0, -2147483647L - 1));
}

// The rows are checked in a fixed order. With no-close or closing set, every message falls to
// Default. Next, the close message gives Close, or VerifyThenClose with the fourth flag, and the
// app message asks for a password only with that flag. Then an open check dialog sends everything
// else to Default. Otherwise keys, buttons and deactivation post a close, and a mouse move is
// checked for distance. Showing the window hides the cursor, and a cursor query hides it and
// counts as handled.
TEST(CloseRule, RowsInTheirOrder) {
    // The fields are, in order: no-close, closing, checking, and the flag the rows marked 95 set.
    const CloseFlags running = {false, false, false, false};
    const CloseFlags running95 = {false, false, false, true};
    const CloseFlags noClose = {true, false, false, true};
    const CloseFlags closing = {false, true, false, true};
    const CloseFlags checking = {false, false, true, false};
    const CloseFlags checking95 = {false, false, true, true};
    using A = CloseAction;
    const struct {
        const char* what;
        unsigned msg;
        std::uintptr_t wParam;
        CloseFlags flags;
        CloseAction action;
    } cases[] = {
        {"key", msg::kKeyDown, 'A', running, A::PostClose},
        {"system key", msg::kSysKeyDown, 0x12, running, A::PostClose},
        {"left button", msg::kLButtonDown, 0, running, A::PostClose},
        {"right button", msg::kRButtonDown, 0, running, A::PostClose},
        {"middle button", msg::kMButtonDown, 0, running, A::PostClose},
        {"mouse", msg::kMouseMove, 0, running, A::CheckMouse},
        {"deactivated", msg::kActivateApp, 0, running, A::PostClose},
        {"activated", msg::kActivateApp, 1, running, A::Default},
        {"shown", msg::kShowWindow, 1, running, A::HideCursor},
        {"hidden", msg::kShowWindow, 0, running, A::Default},
        {"cursor", msg::kSetCursor, 0, running, A::HideCursorHandled},
        {"other message", 0x000F, 0, running, A::Default},
        {"close, NT", msg::kClose, 0, running, A::Close},
        {"close, 95", msg::kClose, 0, running95, A::VerifyThenClose},
        {"password query, NT", msg::kApp, 0, running, A::Default},
        {"password query, 95", msg::kApp, 0, running95, A::VerifyPassword},
        // No-close and closing come first: nothing else is looked at.
        {"no-close: key", msg::kKeyDown, 'A', noClose, A::Default},
        {"no-close: close", msg::kClose, 0, noClose, A::Default},
        {"no-close: password query", msg::kApp, 0, noClose, A::Default},
        {"no-close: cursor", msg::kSetCursor, 0, noClose, A::Default},
        {"closing: mouse", msg::kMouseMove, 0, closing, A::Default},
        {"closing: close", msg::kClose, 0, closing, A::Default},
        // The close request and the password query come before the dialog-up row.
        {"checking: close, NT", msg::kClose, 0, checking, A::Close},
        {"checking: close, 95", msg::kClose, 0, checking95, A::VerifyThenClose},
        {"checking: password query", msg::kApp, 0, checking95, A::VerifyPassword},
        {"checking: key", msg::kKeyDown, 'A', checking, A::Default},
        {"checking: deactivated", msg::kActivateApp, 0, checking, A::Default},
        {"checking: cursor", msg::kSetCursor, 0, checking, A::Default},
        {"checking: mouse", msg::kMouseMove, 0, checking, A::Default},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(close_rule(c.msg, c.wParam, c.flags)), static_cast<int>(c.action))
            << c.what;
}

// ---------------------------------------------------------------- window map

SaverWindow* obj(std::uintptr_t n) { return reinterpret_cast<SaverWindow*>(n * 16); }
// Window keys are n*16+2 and objects n*16, so no key equals an object and both are nonzero for n
// of 1 or more; neither is ever dereferenced.
const void* wnd(std::uintptr_t n) { return reinterpret_cast<const void*>(n * 16 + 2); }

// Adding a key that is already present succeeds but keeps its first object and the count. Removing
// a pair shifts the later pairs down, so their order stays as added.
TEST(WindowMap, AddFindRemoveKeepOrder) {
    WindowMap map;
    std::memset(&map, 0xA5, sizeof map);  // whatever was there before
    // The map starts filled with 0xA5 bytes, so the zero count and empty lookup below come from
    // map_clear alone.
    map_clear(map);
    EXPECT_EQ(map.nCount, 0);
    EXPECT_EQ(map_find(map, wnd(1)), nullptr);

    for (std::uintptr_t i = 1; i <= 3; ++i) EXPECT_TRUE(map_add(map, wnd(i), obj(i)));
    EXPECT_TRUE(map_add(map, wnd(2), obj(9)));  // already there: left alone
    EXPECT_EQ(map.nCount, 3);
    // Getting obj(2) rather than obj(9) shows the earlier object was kept.
    EXPECT_EQ(map_find(map, wnd(2)), obj(2));

    EXPECT_TRUE(map_remove(map, wnd(1)));
    // A second removal of the same key finds nothing and reports false.
    EXPECT_FALSE(map_remove(map, wnd(1)));
    EXPECT_EQ(map.nCount, 2);
    EXPECT_EQ(map.aPairs[0].hwnd, wnd(2));  // later pairs shifted down
    EXPECT_EQ(map.aPairs[1].hwnd, wnd(3));
    EXPECT_EQ(map_find(map, wnd(1)), nullptr);
    EXPECT_EQ(map_find(map, wnd(3)), obj(3));
}

// Null keys and null objects are refused on add, and lookups and removals with a null key find
// nothing.
TEST(WindowMap, RefusesNullsAndStaysInBounds) {
    WindowMap map;
    map_clear(map);
    EXPECT_FALSE(map_add(map, nullptr, obj(1)));
    EXPECT_FALSE(map_add(map, wnd(1), nullptr));
    EXPECT_EQ(map_find(map, nullptr), nullptr);
    EXPECT_FALSE(map_remove(map, nullptr));

    // Exactly kCapacity distinct keys fit.
    for (std::uintptr_t i = 1; i <= WindowMap::kCapacity; ++i) EXPECT_TRUE(map_add(map, wnd(i), obj(i)));
    EXPECT_FALSE(map_add(map, wnd(99), obj(99)));  // full
    EXPECT_EQ(map.nCount, WindowMap::kCapacity);
    EXPECT_EQ(map_find(map, wnd(99)), nullptr);
    // The last key added before the map filled is still found.
    EXPECT_EQ(map_find(map, wnd(WindowMap::kCapacity)), obj(WindowMap::kCapacity));

    // A count that went bad is never read past the array.
    map.nCount = 1000;
    // With the count set past the capacity, an unknown key is not found and nothing can be added.
    EXPECT_EQ(map_find(map, wnd(12345)), nullptr);
    EXPECT_FALSE(map_add(map, wnd(12345), obj(1)));
    // A negative count is treated as holding nothing: even wnd(1), stored in the first pair, is
    // not found.
    map.nCount = -3;
    EXPECT_EQ(map_find(map, wnd(1)), nullptr);
    EXPECT_FALSE(map_add(map, wnd(12345), obj(1)));
}

}  // namespace
