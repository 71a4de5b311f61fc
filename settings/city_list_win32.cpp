// The configuration dialog's city list: its file from the settings, the default city
// of the system's time zone, and the list box with choosing, adding and deleting places.
#include "config_dialog_internal.h"

#include "config_dialog_ids.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>

CityTable gCities;
std::int32_t giCityCurrentEn = -1;
std::int32_t giCityCurrentRu = -1;

void read_city_path(char (&path)[kSettingPathSize]) {
    path[0] = 0;
    const Setting name = text_block == kEnglishBlock ? Setting::kPlaces00 : Setting::kPlaces01;
    if (!read_setting(name, path, sizeof path)) path[0] = 0;
}

CityFileResult load_city_list() {
    if (!ensure_settings_key()) return kCityNoFile;
    char path[kSettingPathSize];
    read_city_path(path);
    clear_city_table(gCities);
    giCityCurrentRu = -1;
    giCityCurrentEn = -1;
    if (!read_setting(Setting::kCityCurrentRu, &giCityCurrentRu, sizeof giCityCurrentRu))
        giCityCurrentRu = -1;
    if (!read_setting(Setting::kCityCurrentEn, &giCityCurrentEn, sizeof giCityCurrentEn))
        giCityCurrentEn = -1;
    if (path[0] == 0) return kCityEmptyPath;
    // Files the program opens through the C library are binary from here on.
    _fmode = _O_BINARY;
    return load_city_file(path, gCities);
}

int standard_zone_hours() {
    _tzset();
    return zone_hours_from_seconds_west(_timezone);
}

int default_city_position(HWND city_box) {
    const char* name = default_city_name(standard_zone_hours(), text_block);
    if (name[0] == 0) return -1;
    return find_city(city_box, widen(name, city_code_page(text_block)).c_str());
}

// ---------------------------------------------------------------- the list box

namespace {

HWND city_box() { return GetDlgItem(gConfig.hDlg, IDC_CITY_LIST); }

std::int32_t& current_position() { return text_block == kEnglishBlock ? giCityCurrentEn : giCityCurrentRu; }

void warn(const char* text, int caption, const std::wstring& name = std::wstring()) {
    show_message(gConfig.hDlg, text, table_text(gTexts, text_block, caption), MB_OK | MB_ICONWARNING, name);
}

void select_entry(int position) {
    select_city(position);
    SendMessageW(city_box(), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

}  // namespace

int find_city(HWND box, const wchar_t* name) {
    // An empty text would match nothing the user could mean.
    if (name == nullptr || name[0] == 0) return -1;
    const LRESULT found =
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

void fill_city_box() {
    load_city_list();
    HWND box = city_box();
    const CodePage page = city_code_page(text_block);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < gCities.nCities; ++i)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(gCities.asName[i].c_str(), page).c_str()));

    int position = current_position();
    if (position == -1) position = default_city_position(box);
    if (position == -1) position = 0;
    std::uint8_t place_other = 0;
    read_setting(Setting::kPlaceOther, &place_other, sizeof place_other);
    if (place_other == 0) select_entry(position);
}

void select_city(int position) {
    if (position < 0) return;
    HWND box = city_box();
    const CodePage page = city_code_page(text_block);
    for (int i = 0; i < gCities.nCities; ++i) {
        if (find_city(box, widen(gCities.asName[i].c_str(), page).c_str()) != position) continue;
        std::int32_t& current = current_position();
        current = position;
        write_setting(text_block == kEnglishBlock ? Setting::kCityCurrentEn : Setting::kCityCurrentRu, &current,
                      sizeof current);
        gConfig.dLatitude = gCities.afLatitude[i];
        gConfig.dLongitude = gCities.afLongitude[i];
        show_coordinates();
        return;
    }
}

void add_place() {
    const char* caption = table_text(gTexts, text_block, kTextAddCaption);
    if (gCities.nCities >= kCityCapacity) {
        warn(table_text(gTexts, text_block, kTextListFull), kTextAddCaption);
        return;
    }
    HWND box = city_box();
    const std::wstring typed = window_text(box, kCityNameInput);
    char message[kCityMessageSize];
    std::string name;
    if (!narrow(typed.c_str(), city_code_page(text_block), name) || name.empty()) {
        warn(format_name_message(gTexts, text_block, message, sizeof message, kTextNameNotStorable, kNameMark),
             kTextAddCaption, typed);
        return;
    }
    if (find_city(box, typed.c_str()) >= 0) {
        warn(format_name_message(gTexts, text_block, message, sizeof message, kTextNameInList, kNameMark),
             kTextAddCaption, typed);
        return;
    }
    // Nothing is written for a place off the globe.
    if (!read_coordinate_fields()) return;
    format_add_confirmation(gTexts, text_block, message, sizeof message, kNameMark, gConfig.dLatitude,
                            gConfig.dLongitude);
    if (show_message(gConfig.hDlg, message, caption, MB_YESNO | MB_ICONINFORMATION, typed) != IDYES) return;

    char path[kSettingPathSize];
    read_city_path(path);
    switch (add_city_to_file(path, name.c_str(), gConfig.dLatitude, gConfig.dLongitude)) {
    case kCityOk:
        break;
    case kCityListFull:
        warn(table_text(gTexts, text_block, kTextListFull), kTextAddCaption);
        return;
    default:
        warn(table_text(gTexts, text_block, kTextCannotCreateFile), kTextObserverPlace);
        return;
    }
    append_city(gCities, name.c_str(), static_cast<float>(gConfig.dLatitude), static_cast<float>(gConfig.dLongitude));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    select_entry(find_city(box, typed.c_str()));
}

void delete_place() {
    HWND box = city_box();
    const std::wstring typed = window_text(box, kCityNameInput);
    const int position = find_city(box, typed.c_str());
    char message[kCityMessageSize];
    if (position < 0) {
        if (typed.empty())
            warn(table_text(gTexts, text_block, kTextNoCitySelected), kTextDeleteCaption);
        else
            warn(format_name_message(gTexts, text_block, message, sizeof message, kTextNameAbsent, kNameMark),
                 kTextDeleteCaption, typed);
        return;
    }
    // The entry's own text: what the file holds, in the list's code page.
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length < 0) return;
    std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&entry[0]));
    entry.resize(static_cast<std::size_t>(length));
    const CodePage page = city_code_page(text_block);
    std::string name;
    if (!narrow(entry.c_str(), page, name)) return;

    format_delete_question(gTexts, text_block, message, sizeof message, kNameMark);
    if (show_message(gConfig.hDlg, message, table_text(gTexts, text_block, kTextDeleteCaption),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, entry) != IDYES)
        return;

    char path[kSettingPathSize];
    read_city_path(path);
    const CityFileResult result = delete_city_from_file(path, name.c_str(), page);
    if (result != kCityOk && result != kCityNotFound) {
        // The list keeps the entry its file still holds.
        warn(table_text(gTexts, text_block, kTextNoCityFile), kTextObserverPlace);
        return;
    }
    // The table follows the file, so a full list that lost a place takes a new one.
    if (result == kCityOk) load_city_list();
    SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(position), 0);
    const int remaining = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    const int next = position_after_delete(position, remaining);
    if (next >= 0)
        select_entry(next);
    else
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}
