// The configuration dialog's city list: its file from the settings, the default city of
// the system's time zone, and the list box with choosing, adding and deleting places.
// Results go back to the dialog, which tells the user.
#include "config_dialog_internal.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>

namespace {

std::int32_t& current_position(CityList& list) {
    return text_block == kEnglishBlock ? list.iCurrentEn : list.iCurrentRu;
}

std::wstring shown_name(const CityList& list, int i) {
    return widen(list.table.asName[i].c_str(), city_code_page(text_block));
}

}  // namespace

void read_city_path(char (&path)[kSettingPathSize]) {
    // The one value, read as read_saver_settings reads it.
    if (!read_setting(text_block == kEnglishBlock ? Setting::kPlaces00 : Setting::kPlaces01, path, sizeof path))
        path[0] = 0;
    path[sizeof path - 1] = 0;
}

CityFileResult load_city_list(CityList& list) {
    if (!ensure_settings_key()) return list.loaded = kCityNoFile;
    const SaverSettings stored = read_saver_settings();
    const char* path = stored.szPlaces[text_block == kEnglishBlock ? 0 : 1];
    list.iCurrentEn = stored.iCityCurrentEn;
    list.iCurrentRu = stored.iCityCurrentRu;
    clear_city_table(list.table);
    if (path[0] == 0) return list.loaded = kCityEmptyPath;
    // Files the program opens through the C library are binary from here on.
    _fmode = _O_BINARY;
    return list.loaded = load_city_file(path, list.table);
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

int find_city(HWND box, const wchar_t* name) {
    // An empty text would match nothing the user could mean.
    if (name == nullptr || name[0] == 0) return -1;
    const LRESULT found =
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

int fill_city_box(CityList& list, HWND box) {
    load_city_list(list);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < list.table.nCities; ++i)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown_name(list, i).c_str()));
    int position = current_position(list);
    if (position == -1) position = default_city_position(box);
    if (position == -1) position = 0;
    return position;
}

bool take_city(CityList& list, HWND box, int position, double& latitude, double& longitude, bool* stored) {
    if (position < 0) return false;
    for (int i = 0; i < list.table.nCities; ++i) {
        if (find_city(box, shown_name(list, i).c_str()) != position) continue;
        std::int32_t& current = current_position(list);
        current = position;
        const bool written = write_setting(
            text_block == kEnglishBlock ? Setting::kCityCurrentEn : Setting::kCityCurrentRu, &current, sizeof current);
        if (stored) *stored = written;
        latitude = list.table.afLatitude[i];
        longitude = list.table.afLongitude[i];
        return true;
    }
    return false;
}

CityFileResult add_city(CityList& list, HWND box, const std::string& name, const std::wstring& shown,
                        double latitude, double longitude, int& position) {
    char path[kSettingPathSize];
    read_city_path(path);
    const CityFileResult result = add_city_to_file(path, name.c_str(), latitude, longitude);
    if (result != kCityOk) return result;
    append_city(list.table, name.c_str(), static_cast<float>(latitude), static_cast<float>(longitude));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    position = find_city(box, shown.c_str());
    return kCityOk;
}

CityFileResult delete_city(CityList& list, HWND box, int position) {
    // The entry's own text: what the file holds, in the list's code page.
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length < 0) return kCityNotFound;
    std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&entry[0]));
    entry.resize(static_cast<std::size_t>(length));
    const CodePage page = city_code_page(text_block);
    std::string name;
    if (!narrow(entry.c_str(), page, name)) return kCityBadName;

    char path[kSettingPathSize];
    read_city_path(path);
    const CityFileResult result = delete_city_from_file(path, name.c_str(), page);
    // The box keeps an entry its file still holds.
    if (result != kCityOk && result != kCityNotFound) return result;
    // The table follows the file, so a full list that lost a place takes a new one.
    if (result == kCityOk) load_city_list(list);
    SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(position), 0);
    return result;
}

CityFileResult rewrite_city_file(CityList& list) {
    char path[kSettingPathSize];
    read_city_path(path);
    const CityFileResult result = write_city_table(path, list.table);
    if (result == kCityOk) list.loaded = kCityOk;
    return result;
}
