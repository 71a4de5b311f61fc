// The parts of the settings library that work on the configuration dialog and the
// system's time zone (Windows tree only).
#pragma once

#include "city_file.h"
#include "settings_store.h"
#include "texts.h"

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
