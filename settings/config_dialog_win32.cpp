// The configuration dialog: its start, its commands, the coordinate fields and the
// language switch. Settings are written the moment the user changes them.
#include "config_dialog_internal.h"

#include "config_dialog_ids.h"
#include "ephemeris.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

ConfigDialog gConfig = {nullptr, 55.13333333333333, 60.13333333333333};

namespace {

constexpr std::size_t kFieldLimit = 18;

void write_byte_setting(Setting name, std::uint8_t value) {
    write_setting(name, &value, sizeof value);
}

void write_place() {
    write_setting(Setting::kLatitude, &gConfig.dLatitude, sizeof gConfig.dLatitude);
    write_setting(Setting::kLongitude, &gConfig.dLongitude, sizeof gConfig.dLongitude);
}

void set_locale_for_block() { std::setlocale(LC_ALL, text_block == kEnglishBlock ? "English" : "Russian"); }

void set_item(int id, const char* ascii) { set_window_text(GetDlgItem(gConfig.hDlg, id), ascii, kCp1252); }

bool button_shows(int id, int number) {
    return window_text(GetDlgItem(gConfig.hDlg, id), 64) == widen(table_text(gTexts, text_block, number), kCp1251);
}

// A field's number; an empty field counts as 0. Anything but one whole number ("nan",
// "12x", Cyrillic) gives NaN, which the range check then refuses. Both '.' and ',' are
// taken as the decimal mark, whatever the locale says.
double field_value(int id) {
    std::string text;
    if (!narrow(window_text(GetDlgItem(gConfig.hDlg, id), kFieldLimit).c_str(), kCp1252, text)) return NAN;
    const char mark = std::localeconv()->decimal_point[0];
    for (char& c : text)
        if (c == '.' || c == ',') c = mark;
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    if (*start == 0) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    while (*end == ' ') ++end;
    return end == start || *end != 0 ? NAN : value;
}

double fields_angle(int degrees_id) {
    return field_value(degrees_id) + field_value(degrees_id + 1) * 0.016666666666666666 +
           field_value(degrees_id + 2) * 0.0002777777777777778;
}

void coordinate_warning(int number) {
    show_message(gConfig.hDlg, table_text(gTexts, text_block, number), "Corvelle", MB_OK | MB_ICONWARNING);
}

// A stored place outside the globe counts as missing.
void read_stored_coordinate(Setting name, bool (*on_globe)(double), double& value) {
    double stored = 0.0;
    if (read_setting(name, &stored, sizeof stored) && on_globe(stored)) value = stored;
}

void start_dialog(HWND hDlg) {
    gConfig.hDlg = hDlg;
    set_language();
    init_texts();
    apply_dialog_texts(hDlg, gConfig.dLatitude, gConfig.dLongitude);
    read_stored_coordinate(Setting::kLatitude, latitude_in_range, gConfig.dLatitude);
    read_stored_coordinate(Setting::kLongitude, longitude_in_range, gConfig.dLongitude);
    show_coordinates();
    fill_city_box();
    const struct {
        int id;
        Setting name;
    } checks[] = {{IDC_SHOW_STARS, Setting::kShowStar}, {IDC_SHOW_TEXT, Setting::kShowText}};
    for (const auto& check : checks) {
        std::uint8_t value = 1;
        read_setting(check.name, &value, sizeof value);
        CheckDlgButton(hDlg, check.id, (value & 1) ? BST_CHECKED : BST_UNCHECKED);
    }
}

void flip_hemisphere(int id, double& value, int positive_text, int negative_text) {
    value = -value;
    set_item_text(gTexts, text_block, gConfig.hDlg, id, value > 0 ? positive_text : negative_text);
    write_byte_setting(Setting::kPlaceOther, 1);
}

void run_command(int id, int notification) {
    HWND hDlg = gConfig.hDlg;
    switch (id) {
    case IDOK:
        if (read_coordinate_fields()) EndDialog(hDlg, IDOK);
        break;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        break;
    case IDC_CITY_LIST:
        if (notification == CBN_SELCHANGE) {
            select_city(static_cast<int>(SendDlgItemMessageW(hDlg, IDC_CITY_LIST, CB_GETCURSEL, 0, 0)));
            write_byte_setting(Setting::kPlaceOther, 0);
        }
        break;
    case IDC_LAT_DEGREES:
    case IDC_LAT_MINUTES:
    case IDC_LAT_SECONDS:
    case IDC_LON_DEGREES:
    case IDC_LON_MINUTES:
    case IDC_LON_SECONDS:
        if (SendDlgItemMessageW(hDlg, id, EM_GETMODIFY, 0, 0)) {
            SendDlgItemMessageW(hDlg, id, EM_SETMODIFY, FALSE, 0);
            write_byte_setting(Setting::kPlaceOther, 1);
        }
        break;
    case IDC_LAT_HEMISPHERE:
        flip_hemisphere(id, gConfig.dLatitude, kTextNorthern, kTextSouthern);
        break;
    case IDC_LON_HEMISPHERE:
        flip_hemisphere(id, gConfig.dLongitude, kTextEastern, kTextWestern);
        break;
    case IDC_SHOW_STARS:
        write_byte_setting(Setting::kShowStar, IsDlgButtonChecked(hDlg, id) & 1);
        break;
    case IDC_SHOW_TEXT:
        write_byte_setting(Setting::kShowText, IsDlgButtonChecked(hDlg, id) & 1);
        break;
    case IDC_ADD_PLACE:
        add_place();
        break;
    case IDC_DELETE_PLACE:
        delete_place();
        break;
    case IDC_LANGUAGE:
        if (notification == CBN_SELCHANGE) apply_language_choice();
        break;
    case IDC_ABOUT:
        show_about_box(hDlg);
        break;
    default:
        break;
    }
}

}  // namespace

INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        start_dialog(hDlg);
        return 0;
    case WM_COMMAND:
        run_command(LOWORD(wParam), HIWORD(wParam));
        return 1;
    default:
        return 0;
    }
}

void set_language() {
    const std::int32_t language = read_language_setting();
    HWND box = GetDlgItem(gConfig.hDlg, IDC_LANGUAGE);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Russian"));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(language), 0);
    text_block = text_block_for_language(language, text_block);
    set_locale_for_block();
}

void apply_language_choice() {
    const LRESULT index = SendDlgItemMessageW(gConfig.hDlg, IDC_LANGUAGE, CB_GETCURSEL, 0, 0);
    text_block = text_block_for_language(static_cast<std::int32_t>(index), text_block);
    set_locale_for_block();
    apply_dialog_texts(gConfig.hDlg, gConfig.dLatitude, gConfig.dLongitude);
    if (index == 0 || index == 1) {
        const std::int32_t language = static_cast<std::int32_t>(index);
        write_setting(Setting::kLanguage, &language, sizeof language);
    }
    fill_city_box();
}

void show_coordinates() {
    const Dms latitude = split_dms(gConfig.dLatitude);
    const Dms longitude = split_dms(gConfig.dLongitude);
    const int numbers[] = {latitude.degrees,  latitude.minutes,  latitude.seconds,
                           longitude.degrees, longitude.minutes, longitude.seconds};
    for (int i = 0; i < 6; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", numbers[i]);
        set_item(IDC_LAT_DEGREES + i, text);
    }
    set_item_text(gTexts, text_block, gConfig.hDlg, IDC_LAT_HEMISPHERE,
                  gConfig.dLatitude > 0 ? kTextNorthern : kTextSouthern);
    set_item_text(gTexts, text_block, gConfig.hDlg, IDC_LON_HEMISPHERE,
                  gConfig.dLongitude > 0 ? kTextEastern : kTextWestern);
    write_place();
}

bool read_coordinate_fields() {
    double latitude = fields_angle(IDC_LAT_DEGREES);
    double longitude = fields_angle(IDC_LON_DEGREES);
    if (!button_shows(IDC_LAT_HEMISPHERE, kTextNorthern)) latitude = -latitude;
    if (!button_shows(IDC_LON_HEMISPHERE, kTextEastern)) longitude = -longitude;
    if (!longitude_in_range(longitude)) {
        coordinate_warning(kTextLongitudeRange);
        return false;
    }
    if (!latitude_in_range(latitude)) {
        coordinate_warning(kTextLatitudeRange);
        return false;
    }
    gConfig.dLatitude = latitude;
    gConfig.dLongitude = longitude;
    write_place();
    return true;
}

int show_message(HWND owner, const char* text, const char* caption, UINT flags, const std::wstring& name) {
    std::wstring wide = widen(text, kCp1251);
    const std::size_t mark = wide.find(L'\x01');
    if (mark != std::wstring::npos) wide.replace(mark, 1, name);
    return MessageBoxW(owner, wide.c_str(), widen(caption, kCp1251).c_str(), flags);
}
