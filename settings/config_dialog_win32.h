// The configuration dialog (resource 2003), its city list and its About box (resource
// 102). The host's dialog procedure hands every message to config_dialog_proc.
#pragma once

#include "city_messages.h"
#include "settings_win32.h"
#include "text_table_win32.h"
#include "wide_text_win32.h"

// The dialog's state: its window and the observer's place shown in it (degrees, north
// and east positive; 55°08' N 60°08' E until settings or a city say otherwise).
struct ConfigDialog {
    HWND hDlg;
    double dLatitude;
    double dLongitude;
};
extern ConfigDialog gConfig;

// 1 for a handled command; 0 for everything else, which gets the default handling.
INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// "Language" into the language box, text_block and the C library's locale.
void set_language();
// The language box's choice: text_block, locale, every control text, "Language" and
// the city list of the language.
void apply_language_choice();
// The place into the six fields and onto the hemisphere buttons; writes it.
void show_coordinates();
// The six fields and the hemisphere buttons into the place. A latitude or longitude out
// of range, not a number or infinite is refused with a warning: false, and neither the
// place nor the settings change.
bool read_coordinate_fields();

// The city list box: filled from the list of the language, the
// remembered city (else the time zone's, else the first) chosen unless "PlaceOther" is 1.
void fill_city_box();
// Makes the city at a list-box position the observer's place; nothing for no match.
void select_city(int position);
// The edit field's name as a new place at the fields' coordinates, after the checks and
// the user's consent.
void add_place();
// Deletes the place named in the edit field from the list and its file, after asking.
void delete_place();
// Position of the exact, case-insensitive match of name in the city box, or -1.
int find_city(HWND box, const wchar_t* name);

// A message box whose text and caption are in code page 1251. Where the text holds
// kNameMark the (wide) place name stands instead, so that a name of another code page
// reads right.
constexpr const char* kNameMark = "\x01";
int show_message(HWND owner, const char* text, const char* caption, UINT flags,
                 const std::wstring& name = std::wstring());

// The modal About box, owned by the configuration dialog.
void show_about_box(HWND owner);
