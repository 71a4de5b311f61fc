// The configuration dialog: its start, its commands, the coordinate fields and the
// language switch. Settings are written the moment the user changes them, and a write
// that fails is reported.
#include "config_dialog_internal.h"

#include "config_dialog_ids.h"
#include "typed_input.h"

#include <cstdint>
#include <cstdio>

// show_coordinates and read_coordinate_fields reach field i as IDC_LAT_DEGREES + i, for i from 0
// to 5. The order is latitude degrees, minutes and seconds, then the same for longitude, which
// matches the order of numbers[] and fields[]. A renumbered resource therefore stops the build
// instead of filling the wrong field.
static_assert(IDC_LAT_MINUTES == IDC_LAT_DEGREES + 1 && IDC_LAT_SECONDS == IDC_LAT_DEGREES + 2 &&
                  IDC_LON_DEGREES == IDC_LAT_DEGREES + 3 && IDC_LON_MINUTES == IDC_LON_DEGREES + 1 &&
                  IDC_LON_SECONDS == IDC_LON_DEGREES + 2,
              "the six coordinate fields are read and written by consecutive ids");

namespace {

// The most characters window_text takes from each of the six coordinate fields when
// read_coordinate_fields reads them.
constexpr std::size_t kFieldLimit = 18;
// Reports posted to the dialog, so that they show once the dialog does (never from inside
// WM_INITDIALOG) and the failed writes of one action make one warning.
constexpr UINT kReportDamagedList = WM_APP + 1;
// config_dialog_proc clears bUnsavedReported before it shows this warning, so a write that fails
// while the box is open posts a new one.
constexpr UINT kReportUnsaved = WM_APP + 2;

// The same number gives the other language's text once the language box has changed text_block.
const char* text(int number) { return table_text(gTexts, text_block, number); }

void warn(const ConfigDialogState& s, int number, int caption) {
    show_message(s.hDlg, text(number), text(caption), MB_OK | MB_ICONWARNING);
}

// Coordinate warnings carry a fixed caption, not one from the text table.
void coordinate_warning(const ConfigDialogState& s, int number) {
    show_message(s.hDlg, text(number), "Corvelle", MB_OK | MB_ICONWARNING);
}

// A text that carries the typed name.
void warn_about_name(const ConfigDialogState& s, int number, int caption, const std::wstring& name) {
    // format_name_message puts kNameMark where the name goes. show_message then puts the wide name
    // in its place, so the name is never forced through code page 1251.
    char message[kCityMessageSize];
    format_name_message(gTexts, text_block, message, sizeof message, number, kNameMark);
    show_message(s.hDlg, message, text(caption), MB_OK | MB_ICONWARNING, name);
}

// What the user is told when adding or deleting a place did not happen.
void report_city_fault(const ConfigDialogState& s, CityFileResult result, int caption) {
    // kCityOk, kCityNotFound and kCityBadName fall to default and show nothing, so delete_place
    // filters the first two out before calling.
    switch (result) {
    case kCityListFull:
        warn(s, kTextListFull, caption);
        break;
    case kCityDamaged:  // damaged on disk since it loaded
        warn(s, kTextListDamaged, caption);
        break;
    case kCityWriteFailed:
        warn(s, kTextCannotWriteList, caption);
        break;
    case kCityBadPlace:  // fits a double but not the file's single floats
        coordinate_warning(s, kTextLatitudeRange);
        break;
    case kCityNoFile:  // adding: it can be neither read nor made
        // The caption tells adding from deleting here: adding gets kTextCannotCreateFile, deleting
        // gets kTextNoCityFile, both under the observer-place caption.
        warn(s, caption == kTextAddCaption ? kTextCannotCreateFile : kTextNoCityFile, kTextObserverPlace);
        break;
    case kCityEmptyPath:
        warn(s, kTextNoCityFile, kTextObserverPlace);
        break;
    default:  // kCityBadName: a listed name with no form in the list's code page
        break;
    }
}

// Every failed write made before the posted message arrives shares one warning. For example,
// store_place failing on both values and a PlaceOther write failing in the same action post only
// once.
void report_unsaved(ConfigDialogState& s) {
    if (s.bUnsavedReported) return;
    s.bUnsavedReported = true;
    PostMessageW(s.hDlg, kReportUnsaved, 0, 0);
}

bool write_byte(Setting name, std::uint8_t value) { return write_setting(name, &value, sizeof value); }

// Code page 1252 is enough here, since show_coordinates only sends decimal digits through this.
void set_item(const ConfigDialogState& s, int id, const char* ascii) {
    set_window_text(GetDlgItem(s.hDlg, id), ascii, kCp1252);
}

void show_hemispheres(const ConfigDialogState& s) {
    set_item_text(gTexts, text_block, s.hDlg, IDC_LAT_HEMISPHERE, s.bNorth ? kTextNorthern : kTextSouthern);
    set_item_text(gTexts, text_block, s.hDlg, IDC_LON_HEMISPHERE, s.bEast ? kTextEastern : kTextWestern);
}

// CB_SETCURSEL does not send CBN_SELCHANGE, so a selection made here never reaches run_command and
// never writes PlaceOther 0, as a choice by the user does.
void select_entry(ConfigDialogState& s, int position) {
    select_city(s, position);
    SendDlgItemMessageW(s.hDlg, IDC_CITY_LIST, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

// Answered Yes, a damaged list is written anew from the places it shows before the
// change goes on; false when the user declines or the file cannot be written.
bool rewrite_damaged_list(ConfigDialogState& s, int caption) {
    // Only a list that loaded damaged asks anything; for any other list the add or delete goes
    // straight on.
    if (s.cities.loaded != kCityDamaged) return true;
    if (show_message(s.hDlg, text(kTextRewriteDamagedList), text(caption), MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    if (rewrite_city_file(s.cities) == kCityOk) return true;
    warn(s, kTextCannotWriteList, caption);
    return false;
}

// The state is attached before anything else, so dialog_state finds it for every message the
// control setup below sends.
void start_dialog(HWND hDlg) {
    auto* state = new ConfigDialogState{};
    SetWindowLongPtrW(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    ConfigDialogState& s = *state;
    s.hDlg = hDlg;
    // Every write below needs the key: it is made first.
    bool saved = ensure_settings_key();
    const SaverSettings stored = read_saver_settings();
    set_language(s, stored.iLanguage);
    init_texts();
    // saver_settings_from clears the stored flag for a missing, out-of-range or non-number value,
    // so such a place falls back to the dialog's start place.
    s.dLatitude = stored.bLatitudeStored ? stored.dLatitude : kDialogStartLatitude;
    s.dLongitude = stored.bLongitudeStored ? stored.dLongitude : kDialogStartLongitude;
    // show_coordinates sets bNorth and bEast from the signs, so it must run before
    // apply_dialog_texts labels the hemisphere buttons from them.
    show_coordinates(s);
    apply_dialog_texts(hDlg, s.bNorth, s.bEast);
    // The place is written back at once, so a start place is stored even when the settings held
    // none. Keeping "&& saved" keeps a failed key creation in the result.
    saved = store_place(s) && saved;
    // Unless PlaceOther is 1, this may choose a city, which replaces the place just stored and
    // stores it again.
    show_city_list(s);
    // Only the low bit of the stored byte counts.
    CheckDlgButton(hDlg, IDC_SHOW_STARS, (stored.bShowStar & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_SHOW_TEXT, (stored.bShowText & 1) ? BST_CHECKED : BST_UNCHECKED);
    if (!saved) report_unsaved(s);
}

// The slot is zeroed so that any later message finds no state and config_dialog_proc answers 0.
void end_dialog(HWND hDlg) {
    delete dialog_state(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_USER, 0);
}

// Only the flag and the button text change; the fields still hold magnitudes, and the new sign is
// taken when read_coordinate_fields runs at OK or Add. PlaceOther 1 keeps show_city_list from
// choosing a city over this place.
void flip_hemisphere(ConfigDialogState& s, bool& north_or_east) {
    north_or_east = !north_or_east;
    show_hemispheres(s);
    if (!write_byte(Setting::kPlaceOther, 1)) report_unsaved(s);
}

void run_command(ConfigDialogState& s, int id, int notification) {
    HWND hDlg = s.hDlg;
    switch (id) {
    case IDOK:
        // A refused or unstored place keeps the dialog open.
        if (read_coordinate_fields(s)) EndDialog(hDlg, IDOK);
        break;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        break;
    case IDC_CITY_LIST:
        if (notification == CBN_SELCHANGE) {
            // A position with no record, CB_ERR included, makes take_city return false, and the
            // place stays as it was.
            select_city(s, static_cast<int>(SendDlgItemMessageW(hDlg, IDC_CITY_LIST, CB_GETCURSEL, 0, 0)));
            if (!write_byte(Setting::kPlaceOther, 0)) report_unsaved(s);
        }
        break;
    case IDC_LAT_DEGREES:
    case IDC_LAT_MINUTES:
    case IDC_LAT_SECONDS:
    case IDC_LON_DEGREES:
    case IDC_LON_MINUTES:
    case IDC_LON_SECONDS:
        // SetWindowText clears the modify flag, so the fills by show_coordinates write nothing.
        // Only typing sets the flag, and it is reset so that each later change is seen afresh.
        if (SendDlgItemMessageW(hDlg, id, EM_GETMODIFY, 0, 0)) {
            SendDlgItemMessageW(hDlg, id, EM_SETMODIFY, FALSE, 0);
            // Told at OK, not at every key typed.
            write_byte(Setting::kPlaceOther, 1);
        }
        break;
    case IDC_LAT_HEMISPHERE:
        flip_hemisphere(s, s.bNorth);
        break;
    case IDC_LON_HEMISPHERE:
        flip_hemisphere(s, s.bEast);
        break;
    case IDC_SHOW_STARS:
        // IsDlgButtonChecked gives BST_CHECKED as 1, so the byte stored is 0 or 1.
        if (!write_byte(Setting::kShowStar, IsDlgButtonChecked(hDlg, id) & 1)) report_unsaved(s);
        break;
    case IDC_SHOW_TEXT:
        if (!write_byte(Setting::kShowText, IsDlgButtonChecked(hDlg, id) & 1)) report_unsaved(s);
        break;
    case IDC_ADD_PLACE:
        add_place(s);
        break;
    case IDC_DELETE_PLACE:
        delete_place(s);
        break;
    case IDC_LANGUAGE:
        if (notification == CBN_SELCHANGE) apply_language_choice(s);
        break;
    case IDC_ABOUT:
        show_about_box(hDlg);
        break;
    default:
        break;
    }
}

}  // namespace

ConfigDialogState* dialog_state(HWND hDlg) {
    return reinterpret_cast<ConfigDialogState*>(GetWindowLongPtrW(hDlg, DWLP_USER));
}

// Messages that come before WM_INITDIALOG, or after WM_NCDESTROY, find no state and get 0.
INT_PTR config_dialog_proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    if (uMsg == WM_INITDIALOG) {
        start_dialog(hDlg);
        return 0;
    }
    ConfigDialogState* s = dialog_state(hDlg);
    if (s == nullptr) return 0;
    switch (uMsg) {
    case WM_COMMAND:
        run_command(*s, LOWORD(wParam), HIWORD(wParam));
        return 1;
    case kReportDamagedList:
        warn(*s, kTextListDamaged, kTextCityList);
        return 1;
    case kReportUnsaved:
        // The flag is cleared before the box shows, so a failed write while the box is open posts
        // a fresh warning.
        s->bUnsavedReported = false;
        coordinate_warning(*s, kTextSettingsNotSaved);
        return 1;
    // WM_NCDESTROY is the last message a window receives, so no handler can meet the freed state.
    case WM_NCDESTROY:
        end_dialog(hDlg);
        return 0;
    default:
        return 0;
    }
}

// The box is refilled on each call with English at index 0 and Russian at index 1, the values
// "Language" stores.
void set_language(ConfigDialogState& s, std::int32_t language) {
    HWND box = GetDlgItem(s.hDlg, IDC_LANGUAGE);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Russian"));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(language), 0);
    text_block = text_block_for_language(language, text_block);
}

void apply_language_choice(ConfigDialogState& s) {
    // CB_GETCURSEL gives CB_ERR (-1) with nothing chosen. text_block is still recomputed from it,
    // but only 0 and 1 are written below.
    const LRESULT index = SendDlgItemMessageW(s.hDlg, IDC_LANGUAGE, CB_GETCURSEL, 0, 0);
    text_block = text_block_for_language(static_cast<std::int32_t>(index), text_block);
    apply_dialog_texts(s.hDlg, s.bNorth, s.bEast);
    if (index == 0 || index == 1) {
        const std::int32_t language = static_cast<std::int32_t>(index);
        if (!write_setting(Setting::kLanguage, &language, sizeof language)) report_unsaved(s);
    }
    // This loads the new language's own list; its remembered city may replace the place unless
    // PlaceOther is 1.
    show_city_list(s);
}

void show_coordinates(ConfigDialogState& s) {
    const Dms latitude = split_dms(s.dLatitude);
    const Dms longitude = split_dms(s.dLongitude);
    const int numbers[] = {latitude.degrees,  latitude.minutes,  latitude.seconds,
                           longitude.degrees, longitude.minutes, longitude.seconds};
    for (int i = 0; i < 6; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", numbers[i]);
        set_item(s, IDC_LAT_DEGREES + i, number);
    }
    // Written as !(x < 0), so that 0, -0.0 and a NaN all count as north or east.
    s.bNorth = !(s.dLatitude < 0);
    s.bEast = !(s.dLongitude < 0);
    show_hemispheres(s);
}

bool store_place(const ConfigDialogState& s) {
    // Both writes are tried before the results are combined, so a failed latitude write still lets
    // the longitude write happen.
    const bool latitude = write_setting(Setting::kLatitude, &s.dLatitude, sizeof s.dLatitude);
    const bool longitude = write_setting(Setting::kLongitude, &s.dLongitude, sizeof s.dLongitude);
    return latitude && longitude;
}

bool read_coordinate_fields(ConfigDialogState& s) {
    // The strings live here so the pointers in fields stay valid through typed_place.
    std::wstring typed[6];
    const wchar_t* fields[6];
    for (int i = 0; i < 6; ++i) {
        typed[i] = window_text(GetDlgItem(s.hDlg, IDC_LAT_DEGREES + i), kFieldLimit);
        fields[i] = typed[i].c_str();
    }
    switch (typed_place(fields, s.bNorth, s.bEast, s.dLatitude, s.dLongitude)) {
    case TypedPlace::kLongitudeRefused:
        coordinate_warning(s, kTextLongitudeRange);
        return false;
    case TypedPlace::kLatitudeRefused:
        coordinate_warning(s, kTextLatitudeRange);
        return false;
    case TypedPlace::kPlace:
        break;
    }
    // By now the place is already taken; only storing it failed. The dialog therefore stays open
    // and a warning is posted.
    if (store_place(s)) return true;
    report_unsaved(s);
    return false;
}

void show_city_list(ConfigDialogState& s) {
    const int position = fill_city_box(s.cities, GetDlgItem(s.hDlg, IDC_CITY_LIST));
    // One flag per language: any block that is not kEnglishBlock uses slot 1.
    bool& shown = s.abDamageShown[text_block == kEnglishBlock ? 0 : 1];
    if (s.cities.loaded == kCityDamaged && !shown) {
        shown = true;
        // Posted rather than shown, because this also runs inside WM_INITDIALOG.
        PostMessageW(s.hDlg, kReportDamagedList, 0, 0);
    }
    std::uint8_t place_other = 0;
    // If the read fails the byte stays 0, so a missing setting chooses the city.
    read_setting(Setting::kPlaceOther, &place_other, sizeof place_other);
    if (place_other == 0) select_entry(s, position);
}

void select_city(ConfigDialogState& s, int position) {
    bool stored = true;
    // take_city sets stored to false only when remembering the position failed.
    if (!take_city(s.cities, GetDlgItem(s.hDlg, IDC_CITY_LIST), position, s.dLatitude, s.dLongitude, &stored)) return;
    show_coordinates(s);
    // The place is stored even when remembering the position failed, and both failures make one
    // warning.
    stored = store_place(s) && stored;
    if (!stored) report_unsaved(s);
}

void add_place(ConfigDialogState& s) {
    // A full list is refused before the typed name is looked at.
    if (s.cities.table.nCities >= kCityCapacity) {
        warn(s, kTextListFull, kTextAddCaption);
        return;
    }
    HWND box = GetDlgItem(s.hDlg, IDC_CITY_LIST);
    // window_text on the combo box reads the text of its edit part.
    const std::wstring typed = window_text(box, kCityNameInput);
    char message[kCityMessageSize];
    std::string name;
    // The name must have a form in the code page of the shown language's list; a name without one
    // is refused and shown in its wide form.
    if (!typed_city_name(typed.c_str(), city_code_page(text_block), name)) {
        warn_about_name(s, kTextNameNotStorable, kTextAddCaption, typed);
        return;
    }
    if (find_city(box, typed.c_str()) >= 0) {
        warn_about_name(s, kTextNameInList, kTextAddCaption, typed);
        return;
    }
    // Nothing is written for a place off the globe.
    if (!read_coordinate_fields(s)) return;
    format_add_confirmation(gTexts, text_block, message, sizeof message, kNameMark, s.dLatitude, s.dLongitude);
    if (show_message(s.hDlg, message, text(kTextAddCaption), MB_YESNO | MB_ICONINFORMATION, typed) != IDYES) return;
    // The damaged file is rewritten only after the user has agreed to the add.
    if (!rewrite_damaged_list(s, kTextAddCaption)) return;

    int position = -1;
    const CityFileResult added = add_city(s.cities, box, name, typed, s.dLatitude, s.dLongitude, position);
    if (added == kCityOk)
        select_entry(s, position);
    else
        report_city_fault(s, added, kTextAddCaption);
}

void delete_place(ConfigDialogState& s) {
    HWND box = GetDlgItem(s.hDlg, IDC_CITY_LIST);
    const std::wstring typed = window_text(box, kCityNameInput);
    // The text in the edit part decides which entry goes, not the selection itself.
    const int position = find_city(box, typed.c_str());
    char message[kCityMessageSize];
    if (position < 0) {
        if (typed.empty())
            warn(s, kTextNoCitySelected, kTextDeleteCaption);
        else
            warn_about_name(s, kTextNameAbsent, kTextDeleteCaption, typed);
        return;
    }
    format_delete_question(gTexts, text_block, message, sizeof message, kNameMark);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not delete.
    if (show_message(s.hDlg, message, text(kTextDeleteCaption), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, typed) !=
        IDYES)
        return;
    if (!rewrite_damaged_list(s, kTextDeleteCaption)) return;

    const CityFileResult deleted = delete_city(s.cities, box, position);
    // kCityNotFound still removed the entry from the box, so it is treated like success.
    if (deleted != kCityOk && deleted != kCityNotFound) {
        report_city_fault(s, deleted, kTextDeleteCaption);
        return;
    }
    const int remaining = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    const int next = position_after_delete(position, remaining);
    // A negative position clears the selection and leaves the place as it was.
    if (next >= 0)
        select_entry(s, next);
    else
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int show_message(HWND owner, const char* message, const char* caption, UINT flags, const std::wstring& name) {
    std::wstring wide = widen(message, kCp1251);
    // Only the first kNameMark is replaced. It is looked for in its widened form, the same form as
    // the message.
    const std::size_t mark = wide.find(widen(kNameMark, kCp1251));
    if (mark != std::wstring::npos) wide.replace(mark, 1, name);
    return MessageBoxW(owner, wide.c_str(), widen(caption, kCp1251).c_str(), flags);
}
