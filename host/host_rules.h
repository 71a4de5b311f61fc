// The host's decisions that need no screen: the command-line switch, the pixel-format
// choice over a list of format descriptions, the close rules and the window map.
// Portable (no platform header), so they are tested natively; the host's Win32 files feed
// them from the real Win32 calls.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- command line

// Steps past the program's name at the start of the full command line and the blanks
// after it. A quoted name ends at its closing quote; next_char is the system's
// multibyte-aware stepper (CharNextA), which never steps past the terminating zero.
const char* skip_program_name(const char* pszLine, const char* (*next_char)(const char*));

// Reads the decimal digits at psz into *pValue. False when they do not fit in 64 bits;
// no digits read as 0.
bool read_handle_number(const char* psz, std::uint64_t* pValue);

// A window handle as the command line carries it, widened to 64 bits the way Windows
// widens handles that crossed a 32-bit process: a value that fits in 32 bits is
// sign-extended, a larger one is taken as it is.
std::uint64_t widen_handle(std::uint64_t uValue);

enum class SwitchKind {
    Configure,            // no switch: the configuration dialog without owner
    ConfigureForeground,  // c: owned by the foreground window; digits after it are ignored
    FullScreen,           // s
    Preview,              // p or l with a handle (not yet checked with IsWindow)
    Windowed,             // w
    Password,             // a: change the password; pszRest holds the parent's handle
    Invalid,              // exit code -1
};

struct SwitchRequest {
    SwitchKind kind;
    std::uint64_t uHandle;  // Preview: the widened window handle, never 0
    const char* pszRest;    // Windowed, Password: the line after the letter and its blanks
};

// The first letter after any blanks, '-' and '/' decides; what follows it is read only
// by p, l, a and w.
SwitchRequest parse_switch(const char* pszLine);

// ---------------------------------------------------------------- pixel formats

// What the choice looks at in a pixel-format description. The flag values are those of
// the system's format descriptor (checked where the descriptor is read).
struct PixelFormatInfo {
    std::uint32_t dwFlags;
    int iPixelType;
    int cColorBits;
    int cDepthBits;
};

constexpr std::uint32_t kPfdDoubleBuffer = 0x00000001;
constexpr std::uint32_t kPfdDrawToWindow = 0x00000004;
constexpr std::uint32_t kPfdDrawToBitmap = 0x00000008;
constexpr std::uint32_t kPfdSupportOpenGL = 0x00000020;
constexpr std::uint32_t kPfdGenericFormat = 0x00000040;
constexpr std::uint32_t kPfdNeedPalette = 0x00000080;
constexpr std::uint32_t kPfdNeedSystemPalette = 0x00000100;
constexpr std::uint32_t kPfdGenericAccelerated = 0x00001000;
constexpr int kPfdTypeRgba = 0;

// Request bits, built from the scene's wishes and the run mode.
constexpr unsigned kRequestDoubleBuffer = 1;
constexpr unsigned kRequestDepth16 = 2;
constexpr unsigned kRequestDepth32 = 4;  // looked at only without kRequestDepth16
constexpr unsigned kRequestBitmap = 16;
constexpr unsigned kRequestNoSystemPalette = 32;  // preview and configuration
constexpr unsigned kRequestGenericOnly = 64;      // configuration; also set after a generic format

int wanted_depth_bits(unsigned uRequest);
bool is_generic_software(std::uint32_t dwFlags);
bool format_qualifies(const PixelFormatInfo& pfi, unsigned uRequest, int iWantedColorBits);
// 1-based index of the format to take from aFormats[0..nFormats-1], or 0 when none
// qualifies (the caller then asks the system with fallback_pixel_format).
int pick_pixel_format(const PixelFormatInfo* aFormats, int nFormats, unsigned uRequest,
                      int iWantedColorBits);
// The description handed to the system's own choice when the list has nothing.
PixelFormatInfo fallback_pixel_format(unsigned uRequest, int iWantedColorBits);

// Attempts to set a pixel format, with a second's pause after each failure.
constexpr int kPixelFormatAttempts = 5;
constexpr unsigned kPixelFormatRetryMs = 1000;

// ---------------------------------------------------------------- close rules

// Window messages the rules look at (the system's numbers, checked in window_procs.cpp).
namespace msg {
constexpr unsigned kClose = 0x0010;
constexpr unsigned kShowWindow = 0x0018;
constexpr unsigned kActivateApp = 0x001C;
constexpr unsigned kSetCursor = 0x0020;
constexpr unsigned kKeyDown = 0x0100;
constexpr unsigned kSysKeyDown = 0x0104;
constexpr unsigned kMouseMove = 0x0200;
constexpr unsigned kLButtonDown = 0x0201;
constexpr unsigned kRButtonDown = 0x0204;
constexpr unsigned kMButtonDown = 0x0207;
constexpr unsigned kApp = 0x8000;
}  // namespace msg

struct CloseFlags {
    bool bNoCloseOnInput;   // preview and windowed runs
    bool bClosing;          // the run may end; input goes to the default procedure
    bool bCheckInProgress;  // the password dialog is up
    bool bWin95;            // the password is checked only on that family
};

enum class CloseAction {
    Default,           // the default procedure
    VerifyThenClose,   // ask for the password; on refusal keep running with a new reference
    Close,             // restore the display mode, then the default procedure (destroys)
    VerifyPassword,    // the password component's answer, 1 without one
    HideCursor,        // hide the cursor, then the default procedure
    PostClose,         // post a close request, then the default procedure
    HideCursorHandled, // hide the cursor and report the message handled
    CheckMouse,        // close when the cursor moved more than the threshold
};

// The rows are looked at in this order: no-close or closing; close request; password
// query; password dialog up; then input.
CloseAction close_rule(unsigned uMsg, std::uintptr_t wParam, const CloseFlags& flags);

constexpr int kMouseThreshold = 4;  // pixels, city-block
// True when the cursor moved more than the threshold from the reference.
bool mouse_moved_enough(long xRef, long yRef, long x, long y);

// ---------------------------------------------------------------- window map

struct SaverWindow;

// Window handles and their objects. Bounded: adding to a full map fails.
struct WindowMap {
    static constexpr int kCapacity = 10;
    struct Pair {
        const void* hwnd;
        SaverWindow* pssw;
    };
    Pair aPairs[kCapacity];
    int nCount;
};

void map_clear(WindowMap& map);
// Adds the pair; a handle already present with an object is left as it is (true).
// False for a null handle or object, or a full map.
bool map_add(WindowMap& map, const void* hwnd, SaverWindow* pssw);
// Removes the handle's pair, shifting the later pairs down; false when absent.
bool map_remove(WindowMap& map, const void* hwnd);
SaverWindow* map_find(const WindowMap& map, const void* hwnd);
