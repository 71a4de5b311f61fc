// Inside the configuration dialog (resource 2003), its city list and its About box
// (resource 102): what its own files share. The host sees only config_dialog.h.
#pragma once

#include "city_file.h"
#include "city_messages.h"
#include "config_dialog.h"
#include "settings_store.h"
#include "text_table_win32.h"
#include "texts.h"
#include "wide_text_win32.h"

#include <windows.h>

// Every localized text of the configuration dialog; the hemisphere buttons follow the
// signs of latitude and longitude (0 counts as southern and western).
void apply_dialog_texts(HWND dialog, double latitude, double longitude);

// The city list of the current language, loaded by the path in "places00" (English) or
// "places01" (Russian), and the remembered positions of both lists (-1 when missing).
extern CityTable gCities;
extern std::int32_t giCityCurrentEn;
extern std::int32_t giCityCurrentRu;
// Loads gCities for text_block. kCityNoFile also when the settings key cannot be made
// (the table then stays as it was); an empty or unreadable path gives an empty list.
CityFileResult load_city_list();
// The path of the current language's city file ("" when missing or malformed).
void read_city_path(char (&path)[kSettingPathSize]);

// Whole hours east of UTC of the C library's standard time (its _tzset view of the zone).
int standard_zone_hours();
// Position in the dialog's sorted city box of the time zone's default city, or -1.
int default_city_position(HWND city_box);


// The dialog's state: its window and the observer's place shown in it (degrees, north
// and east positive; 55°08' N 60°08' E until settings or a city say otherwise).
struct ConfigDialog {
    HWND hDlg;
    double dLatitude;
    double dLongitude;
};
extern ConfigDialog gConfig;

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
