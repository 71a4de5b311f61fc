// The real configuration dialog run modally inside the test: a script clicks and types, a
// hook answers every message box and keeps its text, and the registry and the city files
// show what was stored.
#include "config_dialog_ids.h"
#include "config_dialog_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Posted after WM_INITDIALOG, so the script runs from the dialog's own message loop once the
// dialog is set up.
constexpr UINT kRunScript = WM_APP + 50;

// ---------------------------------------------------------------- one run of the dialog

struct DialogRun {
    // Runs once with the dialog's handle. Each step inside it sends its message, so the dialog's
    // handling, message boxes included, finishes before the next step.
    std::function<void(HWND)> script;
    std::vector<int> answers;            // to the Yes/No questions in turn; then Yes
    std::vector<std::wstring> messages;  // every message box, in order
};
// The hook and the dialog procedure carry no context of their own, so they reach the current run
// through these globals; run_dialog sets them only while the dialog is open.
DialogRun* gRun = nullptr;
HHOOK gHook = nullptr;

// Appends the text of each non-empty Static child to the wstring whose address is in lParam, which
// is how a box's message is gathered. It returns TRUE so enumeration covers every child.
BOOL CALLBACK add_static_text(HWND child, LPARAM lParam) {
    wchar_t cls[16] = L"";
    GetClassNameW(child, cls, 16);
    if (_wcsicmp(cls, L"Static") != 0) return TRUE;
    wchar_t text[1024] = L"";
    GetWindowTextW(child, text, 1024);
    if (text[0] != 0) *reinterpret_cast<std::wstring*>(lParam) += text;
    return TRUE;
}

// Every message box the dialog opens is read and answered as it activates.
LRESULT CALLBACK answer_boxes(int code, WPARAM wParam, LPARAM lParam) {
    // HCBT_ACTIVATE arrives as a window on this thread is about to become active, once for each
    // box the dialog opens.
    if (code == HCBT_ACTIVATE && gRun != nullptr) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t cls[16] = L"";
        GetClassNameW(box, cls, 16);
        // The configuration dialog has the same system dialog class, "#32770". It is told apart by
        // its city list control, so only message boxes are read and answered.
        if (wcscmp(cls, L"#32770") == 0 && GetDlgItem(box, IDC_CITY_LIST) == nullptr) {
            std::wstring text;
            EnumChildWindows(box, add_static_text, reinterpret_cast<LPARAM>(&text));
            gRun->messages.push_back(text);
            int button = IDOK;
            // A box with a Yes button is a question and takes the next queued answer, or Yes once
            // the queue is empty; any other box gets OK.
            if (GetDlgItem(box, IDYES) != nullptr) {
                button = gRun->answers.empty() ? IDYES : gRun->answers.front();
                if (!gRun->answers.empty()) gRun->answers.erase(gRun->answers.begin());
            }
            // The click is posted, so the box handles it from its own modal loop after activation
            // has finished.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        }
    }
    // Passing the event on lets any other CBT hooks on the thread still see it.
    return CallNextHookEx(gHook, code, wParam, lParam);
}

INT_PTR CALLBACK scripted_dialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The script runs inside the modal loop, so the messages it sends reach config_dialog_proc as
    // they would during real use.
    if (uMsg == kRunScript) {
        if (gRun->script) gRun->script(hDlg);
        // Ends a dialog the script left open, after every report it posted.
        PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    // Every other message goes to the dialog procedure under test. The post follows that call, so
    // the script never runs before initialisation is done.
    const INT_PTR result = config_dialog_proc(hDlg, uMsg, wParam, lParam);
    if (uMsg == WM_INITDIALOG) PostMessageW(hDlg, kRunScript, 0, 0);
    return result;
}

// 1 when OK ended the dialog, 2 when the script left it open.
INT_PTR run_dialog(DialogRun& run) {
    gRun = &run;
    // The hook covers only this thread, where the dialog and its boxes run. It is installed before
    // the dialog opens, so boxes shown while the dialog starts up are answered too.
    gHook = SetWindowsHookExW(WH_CBT, answer_boxes, nullptr, GetCurrentThreadId());
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONFIG), nullptr,
                                           scripted_dialog, 0);
    // Unhooking and clearing gRun after the dialog closes keeps a box opened outside a run from
    // reaching a finished run.
    UnhookWindowsHookEx(gHook);
    gRun = nullptr;
    return result;
}

void click(HWND hDlg, int id) {
    // Carries the button's handle as a real click would, and is handled before SendMessageW
    // returns.
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

// Replaces the control's whole text.
void type(HWND hDlg, int id, const wchar_t* text) { SetDlgItemTextW(hDlg, id, text); }

void type_place(HWND hDlg, const wchar_t* const (&fields)[6]) {
    // Relies on the six field ids running on from IDC_LAT_DEGREES: latitude degrees, minutes and
    // seconds, then the same for longitude.
    for (int i = 0; i < 6; ++i) type(hDlg, IDC_LAT_DEGREES + i, fields[i]);
}

std::wstring item(HWND hDlg, int id) {
    wchar_t text[256] = L"";
    // Text longer than 255 characters is cut.
    GetDlgItemTextW(hDlg, id, text, 256);
    return text;
}

// A run that types a place name into the city box and presses Add or Delete.
DialogRun city_action(int button, const wchar_t* name, std::vector<int> answers = {}) {
    DialogRun run;
    run.answers = std::move(answers);
    // With no answers given, every question is answered Yes.
    run.script = [=](HWND hDlg) {
        type(hDlg, IDC_CITY_LIST, name);
        click(hDlg, button);
    };
    run_dialog(run);
    return run;
}

// Looks the number up in whichever text block is current and widens it from code page 1251, so the
// block must be the one the dialog used.
std::wstring saver_text(int number) { return widen(table_text(gTexts, text_block, number), kCp1251); }

// ---------------------------------------------------------------- settings and files

double stored_double(const char* name) {
    // Starts as NaN, so a name no setting has gives a value that matches no expected coordinate.
    double value = NAN;
    Setting setting;
    if (setting_named(name, setting)) read_setting(setting, &value, sizeof value);
    return value;
}

// A failing ASSERT_TRUE in a void helper returns only from the helper, and the calling test goes
// on.
void store_double(Setting name, double value) { ASSERT_TRUE(write_setting(name, &value, sizeof value)); }

std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DialogRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // The current block is saved because tests set text_block and the language switch can
        // change it; TearDown puts it back.
        init_texts();
        saved_block_ = text_block;
        // Each test starts from an empty settings tree, with language 0 written as the English
        // choice.
        RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
        ASSERT_TRUE(ensure_settings_key());
        const std::int32_t english = 0;
        ASSERT_TRUE(write_setting(Setting::kLanguage, &english, sizeof english));
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        list_path_ = std::string(folder) + "corvelle_dialog_town_en";
        // A small list of the file's format: a whole list of the system's size makes every
        // run of the dialog slow and shows nothing more.
        std::vector<unsigned char> cities = {4, 0};
        put_city_record(cities, 0, 51.5f, -0.12f, "London");
        put_city_record(cities, 1, 48.85f, 2.35f, "Paris");
        put_city_record(cities, 1, 59.91f, 10.75f, "Oslo");
        put_city_record(cities, -5, -12.04f, -77.03f, "Lima");
        put_list(std::vector<char>(cities.begin(), cities.end()));
        // The dialog finds the list through this setting.
        ASSERT_TRUE(write_setting_string(Setting::kPlaces00, list_path_.c_str(), list_path_.size()));
    }
    void TearDown() override {
        // A test that stops while a write is refused must not leave that refusal armed for the
        // next test.
        for (int i = 0; i < kSettingCount; ++i) refuse_setting_write(static_cast<Setting>(i), false);
        // Removes the directory that the file-fault cases put in the way of the list's temporary
        // file.
        RemoveDirectoryA((list_path_ + kCityTempSuffix).c_str());
        DeleteFileA(list_path_.c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
        text_block = saved_block_;
    }
    void put_list(const std::vector<char>& bytes) {
        std::ofstream(list_path_, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
    int cities_in_file(CityFileResult expected = kCityOk) {
        // The table is created with new and freed before returning; the load result is checked and
        // the count read in between.
        CityTable& table = *new CityTable;
        EXPECT_EQ(load_city_file(list_path_.c_str(), table), expected);
        const int n = table.nCities;
        delete &table;
        return n;
    }
    std::string list_path_;
    int saved_block_ = 0;
};

// ---------------------------------------------------------------- the hemispheres

TEST_F(DialogRuns, HemispheresAreTheButtonsAndSignsAreRefused) {
    // Written with a size of 1, so one byte is stored.
    const std::int32_t typed = 1;
    // At 0, both buttons show N and E. One click of each flips them to S and W, so the typed
    // 10°30' and 20° are stored as -10.5 and -20, and two clicks bring N back. A stored southern
    // place shows S and W. A sign in any field gives the range warning for its half, the dialog
    // stays open, and the stored place is unchanged.
    const struct {
        const char* what;
        double latitude, longitude;  // stored before the dialog opens
        const wchar_t* fields[6];    // typed over the shown place; null keeps it
        int lat_clicks, lon_clicks;
        const char* north_east;      // buttons before OK: N/S then E/W
        INT_PTR result;              // 1 OK ended it, 2 it stayed open
        int message;                 // the warning shown, 0 for none
        double stored_lat, stored_lon;
    } cases[] = {
        {"0 counts as north and east", 0.0, 0.0, {nullptr}, 0, 0, "NE", 1, 0, 0.0, 0.0},
        {"a button at 0 is not stuck", 0.0, 0.0, {L"10", L"30", L"0", L"20", L"0", L"0"}, 1, 1, "SW", 1, 0,
         -10.5, -20.0},
        {"two clicks come back", 0.0, 0.0, {L"10", L"30", L"0", L"20", L"0", L"0"}, 2, 0, "NE", 1, 0, 10.5, 20.0},
        {"a southern place shows its hemispheres", -33.5, -70.25, {nullptr}, 0, 0, "SW", 1, 0, -33.5, -70.25},
        {"a sign in a latitude field", 55.0, 37.0, {L"-10", L"30", L"00", L"37", L"0", L"0"}, 0, 0, "NE", 2,
         kTextLatitudeRange, 55.0, 37.0},
        {"a sign under the southern button", -5.0, 37.0, {L"10", L"-30", L"0", L"37", L"0", L"0"}, 0, 0, "SE", 2,
         kTextLatitudeRange, -5.0, 37.0},
        {"a plus in a longitude field", 55.0, 37.0, {L"10", L"0", L"0", L"+37", L"0", L"0"}, 0, 0, "NE", 2,
         kTextLongitudeRange, 55.0, 37.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store_double(Setting::kLatitude, c.latitude);
        store_double(Setting::kLongitude, c.longitude);
        ASSERT_TRUE(write_setting(Setting::kPlaceOther, &typed, 1));  // keep the place, choose no city
        std::wstring buttons;
        DialogRun run;
        run.script = [&](HWND hDlg) {
            if (c.fields[0] != nullptr) type_place(hDlg, c.fields);
            for (int i = 0; i < c.lat_clicks; ++i) click(hDlg, IDC_LAT_HEMISPHERE);
            for (int i = 0; i < c.lon_clicks; ++i) click(hDlg, IDC_LON_HEMISPHERE);
            // The captions are read before OK, so they show what the clicks produced.
            buttons = item(hDlg, IDC_LAT_HEMISPHERE) + L"/" + item(hDlg, IDC_LON_HEMISPHERE);
            click(hDlg, IDOK);
        };
        EXPECT_EQ(run_dialog(run), c.result);
        // The expected captions come from the same text table the dialog uses.
        const std::wstring expected = saver_text(c.north_east[0] == 'N' ? kTextNorthern : kTextSouthern) + L"/" +
                                      saver_text(c.north_east[1] == 'E' ? kTextEastern : kTextWestern);
        EXPECT_EQ(buttons, expected);
        if (c.message == 0) {
            EXPECT_TRUE(run.messages.empty());
        } else {
            ASSERT_EQ(run.messages.size(), 1u);
            EXPECT_EQ(run.messages[0], saver_text(c.message));
        }
        // Exact comparison holds because every expected value here, such as -10.5 or -70.25, is
        // exactly representable in binary.
        EXPECT_EQ(stored_double("Latitude"), c.stored_lat);
        EXPECT_EQ(stored_double("Longitude"), c.stored_lon);
    }
}

// ---------------------------------------------------------------- writes that fail

TEST_F(DialogRuns, AFailedWriteIsReportedAndOkKeepsTheDialogOpen) {
    const struct {
        const char* what;
        Setting refused;
        std::function<void(HWND)> action;
        int block;  // of the warning
    } cases[] = {
        {"OK without the latitude", Setting::kLatitude, [](HWND h) { click(h, IDOK); }, kEnglishBlock},
        {"OK without the longitude", Setting::kLongitude, [](HWND h) { click(h, IDOK); }, kEnglishBlock},
        {"the stars' switch", Setting::kShowStar, [](HWND h) { click(h, IDC_SHOW_STARS); }, kEnglishBlock},
        {"the language switch", Setting::kLanguage,
         [](HWND h) {
             SendDlgItemMessageW(h, IDC_LANGUAGE, CB_SETCURSEL, 1, 0);
             SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE, CBN_SELCHANGE), 0);
         },
         kRussianBlock},
        {"a hemisphere button", Setting::kPlaceOther, [](HWND h) { click(h, IDC_LAT_HEMISPHERE); }, kEnglishBlock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store_double(Setting::kLatitude, 48.0);
        store_double(Setting::kLongitude, 2.0);
        DialogRun run;
        run.script = [&](HWND hDlg) {
            // Refusal is armed inside the script, after the dialog has loaded and initialised, so
            // only the action's own write fails.
            refuse_setting_write(c.refused, true);
            c.action(hDlg);
        };
        EXPECT_EQ(run_dialog(run), 2);  // still open when the script ended
        // Disarmed before the asserts, so a failing ASSERT does not leave the next case's writes
        // refused.
        refuse_setting_write(c.refused, false);
        ASSERT_EQ(run.messages.size(), 1u);
        // The warning comes from the case's block: after the language switch it is expected in the
        // newly chosen Russian block.
        EXPECT_EQ(run.messages[0], widen(table_text(gTexts, c.block, kTextSettingsNotSaved), kCp1251));
    }

    // With every write held, OK ends the dialog and nothing is said.
    DialogRun fine;
    fine.script = [](HWND hDlg) { click(hDlg, IDOK); };
    EXPECT_EQ(run_dialog(fine), 1);
    EXPECT_TRUE(fine.messages.empty());
}

TEST_F(DialogRuns, AKeyThatCannotBeMadeIsReportedAtTheStart) {
    // Clears the settings tree, so the volatile key made below is the only one.
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
    // Non-volatile keys cannot live under a volatile one: "Corvelle" cannot be created.
    HKEY maker;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote", 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                              nullptr, &maker, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(maker);
    DialogRun run;
    run.script = [](HWND hDlg) { click(hDlg, IDOK); };
    // The failure is reported as the dialog opens, and OK cannot store either, so the dialog is
    // still open when the script ends.
    EXPECT_EQ(run_dialog(run), 2);
    ASSERT_GE(run.messages.size(), 1u);
    // Every box shown, however many there are, must be that warning.
    for (const std::wstring& message : run.messages) EXPECT_EQ(message, saver_text(kTextSettingsNotSaved));
}

// ---------------------------------------------------------------- the city file

TEST_F(DialogRuns, ADamagedListIsToldOnceAndRewrittenOnConsent) {
    // The count claims two places more than the file holds.
    std::vector<char> damaged = file_bytes(list_path_);
    // The count sits in the first two bytes, little-endian: it is 4 here and is written back as 6.
    const int whole = static_cast<unsigned char>(damaged[0]) | (static_cast<unsigned char>(damaged[1]) << 8);
    damaged[0] = static_cast<char>((whole + 2) & 0xFF);
    damaged[1] = static_cast<char>((whole + 2) >> 8);
    put_list(damaged);
    // saver_text reads the current block, so the block is set to English before the texts are
    // fetched.
    text_block = kEnglishBlock;
    const std::wstring told = saver_text(kTextListDamaged);
    const std::wstring asked = saver_text(kTextRewriteDamagedList);

    // Opened, the list tells its damage once; Add declined leaves the file alone.
    const DialogRun declined = city_action(IDC_ADD_PLACE, L"Nowhere Town", {IDYES, IDNO});
    ASSERT_EQ(declined.messages.size(), 3u);
    EXPECT_EQ(declined.messages[0], told);
    EXPECT_NE(declined.messages[1].find(L"Nowhere Town"), std::wstring::npos);  // the confirmation
    EXPECT_EQ(declined.messages[2], asked);
    // Declining must leave the damaged bytes exactly as written.
    EXPECT_EQ(file_bytes(list_path_), damaged);

    // Consent writes the file anew from what loaded, then adds the place.
    const DialogRun added = city_action(IDC_ADD_PLACE, L"Nowhere Town");
    ASSERT_EQ(added.messages.size(), 3u);
    EXPECT_EQ(added.messages[2], asked);
    EXPECT_EQ(cities_in_file(), whole + 1);

    // Whole again: Delete asks only its own question.
    const DialogRun deleted = city_action(IDC_DELETE_PLACE, L"Nowhere Town");
    // After the rewrite the count matches the file, so only the delete confirmation appears.
    ASSERT_EQ(deleted.messages.size(), 1u);
    EXPECT_EQ(cities_in_file(), whole);
}

TEST_F(DialogRuns, EachCityFileFaultHasItsOwnMessage) {
    text_block = kEnglishBlock;
    const std::vector<char> whole = file_bytes(list_path_);
    const struct {
        const char* what;
        std::function<void(const std::string&)> fault;
        int button;
        int message;  // the last message box's text
    } cases[] = {
        {"the new contents cannot be written", [](const std::string& p) { CreateDirectoryA((p + kCityTempSuffix).c_str(), nullptr); },
         IDC_ADD_PLACE, kTextCannotWriteList},
        {"deleting when the new contents cannot be written",
         [](const std::string& p) { CreateDirectoryA((p + kCityTempSuffix).c_str(), nullptr); }, IDC_DELETE_PLACE,
         kTextCannotWriteList},
        {"deleting from a file gone", [](const std::string& p) { DeleteFileA(p.c_str()); }, IDC_DELETE_PLACE,
         kTextNoCityFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_list(whole);
        DialogRun run;
        // The fault is made inside the script, after the dialog has loaded the list, so it strikes
        // only the work the button triggers.
        run.script = [&](HWND hDlg) {
            c.fault(list_path_);
            // Add uses a new name, and Delete uses a name that is in the list.
            type(hDlg, IDC_CITY_LIST, c.button == IDC_ADD_PLACE ? L"Nowhere Town" : L"London");
            click(hDlg, c.button);
        };
        run_dialog(run);
        // Cleared after each run, so the next case starts with a writable path.
        RemoveDirectoryA((list_path_ + kCityTempSuffix).c_str());
        ASSERT_FALSE(run.messages.empty());
        // Earlier boxes are confirmations, and the last one carries the fault's message.
        EXPECT_EQ(run.messages.back(), saver_text(c.message));
    }

    // A name the list's code page cannot hold.
    put_list(whole);
    const DialogRun run = city_action(IDC_ADD_PLACE, L"Москва");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].find(L"Москва"), std::wstring::npos);
    // The refused name leaves the file's bytes unchanged.
    EXPECT_EQ(file_bytes(list_path_), whole);
}

}  // namespace
