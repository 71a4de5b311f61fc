// Inside the configuration dialog (resource 2003), its city list and its About box
// (resource 102): what their own files and tests share. The host sees only config_dialog.h.
#pragma once

#include "city_file.h"
#include "city_messages.h"
#include "config_dialog.h"
#include "settings_store.h"
#include "text_table_win32.h"
#include "texts.h"
#include "wide_text_win32.h"

#include <windows.h>

#include <string>

// ---------------------------------------------------------------- the city list

// The city list of the language shown, a component of the dialog: it loads and rewrites
// the file, fills the list box and remembers the chosen position, and reports results;
// what to show the user is the dialog's business.
struct CityList {
    CityTable table;
    std::int32_t iCurrentEn;  // remembered positions ("CityCurrent_en", "CityCurrent_ru"),
    std::int32_t iCurrentRu;  // -1 when missing
    CityFileResult loaded;    // how the file of the language shown loaded
};

// The path of the current language's city file ("" when missing or malformed).
void read_city_path(char (&path)[kSettingPathSize]);
// Loads the list of text_block. kCityNoFile also when the settings key cannot be made
// (the table then stays as it was); an empty or unreadable path gives an empty list.
CityFileResult load_city_list(CityList& list);
// Loads the list into the box and returns the position to choose: the remembered city,
// else the time zone's, else the first.
int fill_city_box(CityList& list, HWND box);
// The position's place, in file order the first record the box shows there; false for
// none. Remembers the position in memory and in the language's setting; *stored tells
// whether that write held.
bool take_city(CityList& list, HWND box, int position, double& latitude, double& longitude, bool* stored);
// Position of the exact, case-insensitive match of name in the box, or -1.
int find_city(HWND box, const wchar_t* name);
// name (the list's code page) at the place into the file, the table and the box; returns
// the file's result and, on kCityOk, the box position of the new entry.
CityFileResult add_city(CityList& list, HWND box, const std::string& name, const std::wstring& shown,
                        double latitude, double longitude, int& position);
// The entry at position out of the file and the box (the table reloads from the file).
// kCityNotFound when the file no longer holds it: the entry then goes all the same.
CityFileResult delete_city(CityList& list, HWND box, int position);
// The file written anew from the places that loaded (for a damaged file).
CityFileResult rewrite_city_file(CityList& list);

// Whole hours east of UTC of the C library's standard time (its _tzset view of the zone).
int standard_zone_hours();
// Position in the dialog's sorted city box of the time zone's default city, or -1.
int default_city_position(HWND city_box);

// ---------------------------------------------------------------- the dialog

// One run of the dialog, kept with its window (DWLP_USER) from WM_INITDIALOG to its end.
struct ConfigDialogState {
    HWND hDlg;
    // The observer's place (degrees, north and east positive): the stored one, a chosen
    // city's, or kDialogStartLatitude/Longitude.
    double dLatitude;
    double dLongitude;
    // The hemisphere buttons' choice; the fields hold magnitudes only.
    bool bNorth;
    bool bEast;
    bool abDamageShown[2];  // a damaged list is reported once per language and run
    bool bUnsavedReported;  // a warning about failed writes is on its way
    CityList cities;
};

// The dialog's state, or null before WM_INITDIALOG and after its end.
ConfigDialogState* dialog_state(HWND hDlg);

// Every localized text of the dialog; the hemisphere buttons from north and east.
void apply_dialog_texts(HWND dialog, bool north, bool east);

// The stored "Language" (read_saver_settings) into the language box and text_block.
void set_language(ConfigDialogState& s, std::int32_t language);
// The language box's choice: text_block, every control text, "Language" and the city list
// of the language.
void apply_language_choice(ConfigDialogState& s);
// The place into the six fields and onto the hemisphere buttons (0 counts as north and
// east); nothing is written.
void show_coordinates(ConfigDialogState& s);
// Writes the place as "Latitude" and "Longitude"; false when a write failed.
bool store_place(const ConfigDialogState& s);
// The six fields and the hemisphere buttons into the place, which is then stored. A
// latitude or longitude out of range, not a number, infinite or typed with a sign is
// refused with a warning: false, and neither the place nor the settings change. A place
// that cannot be stored is warned about: false, the place taken.
bool read_coordinate_fields(ConfigDialogState& s);

// The list box: filled from the list of the language, the remembered city (else the time
// zone's, else the first) chosen unless "PlaceOther" is 1. A damaged file is reported.
void show_city_list(ConfigDialogState& s);
// Makes the city at a list-box position the observer's place; nothing for no match.
void select_city(ConfigDialogState& s, int position);
// The edit field's name as a new place at the fields' coordinates, after the checks and
// the user's consent.
void add_place(ConfigDialogState& s);
// Deletes the place named in the edit field from the list and its file, after asking.
void delete_place(ConfigDialogState& s);

// A message box whose text and caption are in code page 1251. Where the text holds
// kNameMark the (wide) place name stands instead, so that a name of another code page
// reads right.
constexpr const char* kNameMark = "\x01";
int show_message(HWND owner, const char* text, const char* caption, UINT flags,
                 const std::wstring& name = std::wstring());

// The modal About box, owned by the configuration dialog.
void show_about_box(HWND owner);
