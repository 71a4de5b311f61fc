// Drives the real configuration dialog of a saver program from outside, the way a person
// clicks and types, and checks what it shows and what it writes:
//   config_dialog_driver all SAVER FOLDER [CASE...] every command of the dialog (or some cases)
//   config_dialog_driver zone SAVER FOLDER EN RU   the time zone's default city per language
//   config_dialog_driver hold SAVER FOLDER en|ru|about SECONDS   opens it and waits (screenshots)
// FOLDER holds town_en.orig and town_ru.orig; each case starts from fresh copies of them and
// fresh settings. Prints one line per check; exits 0 when every check held.
#include "about_box_ids.h"
#include "city_file.h"
#include "config_dialog_ids.h"
#include "settings_store.h"

#include <windows.h>

#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counted by check; main and run_zone turn it into the exit code, 0 only when no check failed.
int gnFailures = 0;
std::string gSaver, gFolder;

std::string utf8(const std::wstring& text) {
    // The UTF-8 text is cut to fit 2048 bytes; it is only printed.
    char out[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return out;
}

void check(bool ok, const std::string& what, const std::string& detail = {}) {
    // "ok  " and "FAIL" have the same width, so the names line up; the detail follows a colon only
    // when given.
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    if (!ok) ++gnFailures;
}

// ---------------------------------------------------------------- settings and files

std::string path_of(const char* name) { return gFolder + "\\" + name; }

// Each case starts here: the whole settings tree is removed and recreated, both city files are
// copied again from their .orig files, and the two list settings point at the copies. A negative
// language leaves the language setting unwritten, so the dialog picks its own.
void fresh_settings(int language) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
    ensure_settings_key();
    for (const char* name : {"town_en", "town_ru"}) {
        CopyFileA(path_of((std::string(name) + ".orig").c_str()).c_str(), path_of(name).c_str(), FALSE);
    }
    const std::string en = path_of("town_en"), ru = path_of("town_ru");
    write_setting_string(Setting::kPlaces00, en.c_str(), en.size());
    write_setting_string(Setting::kPlaces01, ru.c_str(), ru.size());
    if (language >= 0) write_setting(Setting::kLanguage, &language, 4);
}

double setting_double(const char* name) {
    // NaN when the setting is absent or unread, so any equality with a stored number fails then.
    double value = NAN;
    Setting setting;
    if (setting_named(name, setting)) read_setting(setting, &value, sizeof value);
    return value;
}

int setting_int(const char* name, std::size_t size) {
    // -99 when the setting is absent or cannot be read. A one-byte setting is taken from the low
    // byte as unsigned, giving 0 to 255.
    std::int32_t value = -99;
    Setting setting;
    if (!setting_named(name, setting) || !read_setting(setting, &value, size)) return -99;
    return size == 1 ? static_cast<std::uint8_t>(value) : value;
}

// The city file as last read by load_clean; city_index and the count checks read it, so it must be
// loaded again after the dialog changes the file.
CityTable gTable;

// Loads a city file; false when it does not parse cleanly.
bool load_clean(const char* name) { return load_city_file(path_of(name).c_str(), gTable) == kCityOk; }

// Index of a name (UTF-8) in gTable, or -1.
int city_index(const char* name, CodePage page) {
    char bytes[256];
    // gTable holds the file's bytes, so the UTF-8 name is converted to its code page before
    // comparing; a name that does not convert gives -1.
    if (utf8_to_codepage(name, bytes, sizeof bytes, page) < 0) return -1;
    for (int i = 0; i < gTable.nCities; ++i)
        if (gTable.asName[i] == bytes) return i;
    return -1;
}

// ---------------------------------------------------------------- windows of the saver

struct Found {
    DWORD pid;
    HWND owner;
    HWND hwnd;
};

// EnumWindows callback: only visible windows of the dialog class (#32770) in the saver's process
// count. With no owner given it wants the one holding the city list; otherwise any dialog owned by
// f->owner. Returning FALSE stops at the first match.
BOOL CALLBACK find_dialog_window(HWND hwnd, LPARAM lParam) {
    auto* f = reinterpret_cast<Found*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    if (pid != f->pid || std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    const bool is_config = GetDlgItem(hwnd, IDC_CITY_LIST) != nullptr;
    if (f->owner == nullptr ? !is_config : GetWindow(hwnd, GW_OWNER) != f->owner) return TRUE;
    f->hwnd = hwnd;
    return FALSE;
}

// Sleeps while handling our own window's messages: a dialog owned by our window sends it
// messages while it opens and closes.
void pump(DWORD ms) {
    // The unsigned DWORD subtraction keeps the elapsed time right across the tick count's
    // wraparound. The loop runs at least once, so pump(0) still dispatches what is waiting.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Returns after 10 ms or as soon as input arrives, so the loop neither spins nor lets
        // messages wait long.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

// A visible dialog of the process: the configuration dialog (owner null) or one it owns.
HWND wait_window(DWORD pid, HWND owner, DWORD timeout_ms = 20000) {
    const DWORD start = GetTickCount();
    // Polls every 50 ms, handling messages meanwhile; nullptr once timeout_ms has passed.
    for (;;) {
        Found f = {pid, owner, nullptr};
        EnumWindows(find_dialog_window, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd != nullptr) return f.hwnd;
        if (GetTickCount() - start > timeout_ms) return nullptr;
        pump(50);
    }
}

// Asked of the window itself: for a window of another process GetWindowText gives only
// the system's copy, which an edit field does not keep.
std::wstring text_of(HWND hwnd) {
    wchar_t text[1024] = L"";
    DWORD_PTR result = 0;
    // At most 1024 wide characters. If the window does not answer within 5 s the buffer stays
    // empty, so that window reads as an empty text.
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &result);
    return text;
}

BOOL CALLBACK collect_static(HWND hwnd, LPARAM lParam) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    const std::wstring text = text_of(hwnd);
    // Joins the nonempty texts of Static children in the order they are enumerated; for a message
    // box that is its message.
    if (_wcsicmp(cls, L"Static") == 0 && !text.empty()) *reinterpret_cast<std::wstring*>(lParam) += text;
    return TRUE;
}

// One run of the saver: its process handle and id and its configuration dialog. wait_exit closes
// the handle, so each Saver is ended once.
struct Saver {
    HANDLE process = nullptr;
    DWORD pid = 0;
    HWND dialog = nullptr;

    HWND item(int id) const { return GetDlgItem(dialog, id); }
    std::wstring text(int id) const { return text_of(item(id)); }
    // Sends the notification a control would send its parent, since a selection set by message
    // raises none; the dialog acts only on this.
    void command(int id, int notification) const {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(item(id)));
    }
    void click(int id) const { SendMessageW(item(id), BM_CLICK, 0, 0); }
    // For commands that open a modal box: the click must not wait for it.
    void click_later(int id) const { PostMessageW(item(id), BM_CLICK, 0, 0); }
    void type(int id, const wchar_t* text) const {
        HWND edit = item(id);
        // Select all, then one backspace clears the field; each character follows as WM_CHAR so
        // the edit changes as it would under real typing and notifies the dialog.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_CHAR, VK_BACK, 0);
        for (const wchar_t* p = text; *p; ++p) SendMessageW(edit, WM_CHAR, *p, 1);
    }
    // All six coordinate fields, typed.
    void place(const wchar_t* const (&fields)[6]) const {
        // The six field ids are consecutive from IDC_LAT_DEGREES: latitude degrees, minutes and
        // seconds, then the same for the longitude.
        for (int i = 0; i < 6; ++i) type(IDC_LAT_DEGREES + i, fields[i]);
    }
    // Sets the combo box's edit text, which is where the dialog reads a name to add or delete.
    void name(const wchar_t* text) const { SetWindowTextW(item(IDC_CITY_LIST), text); }
    int city_count() const { return static_cast<int>(SendMessageW(item(IDC_CITY_LIST), CB_GETCOUNT, 0, 0)); }
    int selected() const { return static_cast<int>(SendMessageW(item(IDC_CITY_LIST), CB_GETCURSEL, 0, 0)); }
    std::wstring city_at(int position) const {
        wchar_t text[300] = L"";
        if (SendMessageW(item(IDC_CITY_LIST), CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text)) == CB_ERR)
            return L"<none>";
        return text;
    }
    int find(const wchar_t* city) const {
        // Searching from -1 covers the whole list; CB_FINDSTRINGEXACT ignores case and gives
        // CB_ERR (-1) when the city is absent.
        return static_cast<int>(
            SendMessageW(item(IDC_CITY_LIST), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(city)));
    }
    void choose(const wchar_t* city) const {
        // For a city not in the list, CB_ERR is passed as the index, which leaves nothing selected
        // before the notification is sent.
        SendMessageW(item(IDC_CITY_LIST), CB_SETCURSEL, static_cast<WPARAM>(find(city)), 0);
        command(IDC_CITY_LIST, CBN_SELCHANGE);
    }
    void language(int index) const {
        SendMessageW(item(IDC_LANGUAGE), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        command(IDC_LANGUAGE, CBN_SELCHANGE);
    }
    // The message box the dialog shows now: its caption and text, answered with answer.
    bool box(int answer, std::wstring* caption = nullptr, std::wstring* text = nullptr) const {
        // The box is found as a dialog owned by the configuration dialog. The answer is posted as
        // the command of its button; the box then has up to 5 s (200 × 25 ms) to close, and false
        // means it never appeared or stayed open.
        HWND hwnd = wait_window(pid, dialog, 10000);
        if (hwnd == nullptr) return false;
        if (caption) *caption = text_of(hwnd);
        if (text) {
            text->clear();
            EnumChildWindows(hwnd, collect_static, reinterpret_cast<LPARAM>(text));
        }
        PostMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(answer), 0);
        for (int i = 0; i < 200 && IsWindow(hwnd); ++i) pump(25);
        if (IsWindow(hwnd)) return false;
        // The command that showed the box goes on (writing the file) after the box is gone:
        // the dialog answers a sent message only once it is done or shows the next box.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        return true;
    }
    // Ends the dialog with OK (1) or through the close box (2); the exit code.
    long end(bool ok) {
        if (ok)
            click_later(IDOK);
        else
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        return wait_exit();
    }
    // Up to 20 s (800 × 25 ms) of waiting while handling messages. A process still running then is
    // terminated and the result stays 0x7fffffff, which matches no exit code a check expects.
    long wait_exit() {
        DWORD code = 0x7fffffff;
        for (int i = 0; i < 800 && WaitForSingleObject(process, 0) != WAIT_OBJECT_0; ++i) pump(25);
        if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process, 99);
            WaitForSingleObject(process, 5000);
        } else {
            GetExitCodeProcess(process, &code);
        }
        CloseHandle(process);
        process = nullptr;
        return static_cast<LONG>(code);
    }
};

// Starts the saver with its path quoted and args appended: "/c" by default, while "" gives a bare
// command line. A failed start or a dialog not seen within 20 s is reported, and the Saver then
// has a null dialog, which every case tests before going on.
Saver open_dialog(const char* args = "/c") {
    Saver s;
    std::string line = "\"" + gSaver + "\"";
    if (args[0]) line += std::string(" ") + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into the command line, so it gets the string's own buffer rather
    // than a constant.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        check(false, "start the saver", line);
        return s;
    }
    CloseHandle(pi.hThread);
    s.process = pi.hProcess;
    s.pid = pi.dwProcessId;
    s.dialog = wait_window(s.pid, nullptr);
    if (s.dialog == nullptr) {
        check(false, std::string("the dialog opens for [") + args + "]");
        TerminateProcess(s.process, 99);
    }
    return s;
}

std::string num(double value) {
    char text[64];
    // Nine significant digits, enough to show how far a stored coordinate is from the one
    // expected.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

bool contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// ---------------------------------------------------------------- cases

void choosing_a_city() {
    fresh_settings(0);
    load_clean("town_en");
    const int london = city_index("London", kCp1252);
    Saver s = open_dialog();
    if (!s.dialog) return;
    // A latitude typed first makes the place an own one, so the checks below show that choosing
    // London replaces it.
    s.type(IDC_LAT_DEGREES, L"3");  // an own place first: choosing a city takes over
    s.choose(L"London");
    // Compared exactly: the stored coordinates must be the file's own values for London.
    check(setting_double("Latitude") == gTable.afLatitude[london] &&
              setting_double("Longitude") == gTable.afLongitude[london],
          "choosing London writes its coordinates",
          num(setting_double("Latitude")) + " " + num(setting_double("Longitude")));
    // CityCurrent_en is read as four bytes, PlaceOther as one; the stored position must equal
    // London's place in the shown list.
    check(setting_int("CityCurrent_en", 4) == s.find(L"London") && setting_int("PlaceOther", 1) == 0,
          "choosing London writes its position and PlaceOther 0");
    check(s.text(IDC_LAT_HEMISPHERE) == L"Northern" && s.text(IDC_LON_HEMISPHERE) == L"Western",
          "London is shown northern and western", utf8(s.text(IDC_LON_HEMISPHERE)));
    check(s.end(true) == 1, "OK ends with exit code 1");

    s = open_dialog("");
    if (!s.dialog) return;
    check(s.city_at(s.selected()) == L"London", "the next opening selects London again");
    check(GetWindow(s.dialog, GW_OWNER) == nullptr, "an empty command line: the dialog has no owner");
    // Paris is written on choosing; the check after Cancel expects it to stay, since Cancel does
    // not undo a choice already made.
    s.choose(L"Paris");
    check(s.end(false) == 2, "Cancel ends with exit code 2");
    load_clean("town_en");
    check(setting_double("Latitude") == gTable.afLatitude[city_index("Paris", kCp1252)],
          "Cancel keeps the city chosen before it");
}

void typing_a_place() {
    fresh_settings(0);
    Saver s = open_dialog();
    if (!s.dialog) return;
    s.choose(L"London");
    // 12°30'0" is 12 + 30/60 = 12.5, and 100°0'36" is 100 + 36/3600 = 100.01; both are checked
    // once OK has written them.
    s.place({L"12", L"30", L"0", L"100", L"0", L"36"});
    check(setting_int("PlaceOther", 1) == 1, "typing a coordinate writes PlaceOther 1");
    s.click(IDC_LON_HEMISPHERE);  // London was western: now eastern
    check(s.text(IDC_LON_HEMISPHERE) == L"Eastern", "the longitude button turns to Eastern");
    check(s.end(true) == 1, "OK after typing ends with 1");
    // Read after end, so the values are the ones the saver wrote before exiting.
    const double latitude = setting_double("Latitude"), longitude = setting_double("Longitude");
    check(std::fabs(latitude - 12.5) < 1e-9 && std::fabs(longitude - 100.01) < 1e-9,
          "OK writes the typed place", num(latitude) + " " + num(longitude));

    s = open_dialog();
    if (!s.dialog) return;
    // -1 means no city is selected, as a typed place should show.
    check(s.selected() == -1 && s.text(IDC_LAT_DEGREES) == L"12" && s.text(IDC_LAT_MINUTES) == L"30",
          "the next opening keeps the typed place and selects no city",
          std::to_string(s.selected()) + " " + utf8(s.text(IDC_LAT_DEGREES)) + " " + utf8(s.text(IDC_LAT_MINUTES)));
    s.click(IDC_LAT_HEMISPHERE);
    check(s.text(IDC_LAT_HEMISPHERE) == L"Southern", "the latitude button turns to Southern");
    // A southern latitude is stored negative: -12.5 is below -12.
    check(s.end(true) == 1 && setting_double("Latitude") < -12.0, "OK keeps the southern sign",
          num(setting_double("Latitude")));

    // The same in Russian: the button texts are Cyrillic, and OK keeps both signs.
    s = open_dialog();
    if (!s.dialog) return;
    // Index 1 of the language list is Russian.
    s.language(1);
    check(s.text(IDC_LAT_HEMISPHERE) == L"Южная" && s.text(IDC_LON_HEMISPHERE) == L"Восточная",
          "Russian hemisphere buttons", utf8(s.text(IDC_LAT_HEMISPHERE)) + " " + utf8(s.text(IDC_LON_HEMISPHERE)));
    s.click(IDC_LON_HEMISPHERE);
    check(s.text(IDC_LON_HEMISPHERE) == L"Западная", "the Russian longitude button turns to Западная");
    check(s.end(true) == 1, "Russian OK ends with 1");
    // After the click the longitude is western, so both stored values are negative, -12.5 and
    // -100.01.
    check(setting_double("Latitude") < -12.0 && setting_double("Longitude") < -100.0,
          "a Russian OK keeps the signs", num(setting_double("Latitude")) + " " + num(setting_double("Longitude")));
}

void refusing_a_bad_place() {
    fresh_settings(0);
    Saver s = open_dialog();
    if (!s.dialog) return;
    s.choose(L"London");
    // The place stored by choosing London; no warning may change it.
    const double latitude = setting_double("Latitude"), longitude = setting_double("Longitude");
    load_clean("town_en");
    const int count = gTable.nCities;
    const struct {
        int field;
        const wchar_t* text;
        int button;
        const wchar_t* warning;
    } cases[] = {
        {IDC_LON_DEGREES, L"181", IDOK, L"Longitude is out of range [0-180°]"},
        {IDC_LAT_DEGREES, L"91", IDOK, L"Latitude is out of range [0-90°]"},
        {IDC_LAT_DEGREES, L"nan", IDOK, L"Latitude is out of range [0-90°]"},
        {IDC_LON_SECONDS, L"1e999", IDOK, L"Longitude is out of range [0-180°]"},
        {IDC_LAT_DEGREES, L"91", IDC_ADD_PLACE, L"Latitude is out of range [0-90°]"},
        {IDC_LON_MINUTES, L"nan", IDC_ADD_PLACE, L"Longitude is out of range [0-180°]"},
    };
    // London is chosen again before each case, so every field but the one typed holds London's
    // values and only that field is bad.
    for (const auto& c : cases) {
        const std::string what = utf8(c.text) + (c.button == IDOK ? " and OK" : " and Add");
        s.choose(L"London");
        s.type(c.field, c.text);
        if (c.button == IDC_ADD_PLACE) s.name(L"Nowhere");
        // Posted, since the warning box is modal and a sent click would not return until it
        // closed.
        s.click_later(c.button);
        std::wstring caption, text;
        check(s.box(IDOK, &caption, &text) && text == c.warning, what + ": the warning", utf8(text));
        check(IsWindowVisible(s.dialog) && WaitForSingleObject(s.process, 0) == WAIT_TIMEOUT,
              what + ": the dialog stays open");
        check(setting_double("Latitude") == latitude && setting_double("Longitude") == longitude,
              what + ": the last good place stays stored", num(setting_double("Latitude")));
    }
    // After every refusal the file must still parse with the same count and without "Nowhere".
    check(load_clean("town_en") && gTable.nCities == count && city_index("Nowhere", kCp1252) < 0,
          "nothing was added with a bad place");
    check(s.end(false) == 2 && setting_double("Latitude") == latitude, "Cancel after the warnings keeps the good place");
}

void switching_to_russian() {
    fresh_settings(0);
    Saver s = open_dialog();
    if (!s.dialog) return;
    // Taken before switching, to show that the Russian list differs and that English comes back
    // whole.
    const int english_count = s.city_count();
    s.language(1);
    load_clean("town_ru");
    check(s.city_count() == gTable.nCities && s.city_count() != english_count, "the Russian list is loaded",
          std::to_string(s.city_count()));
    // The list holds wide text, so a 1251 name read in the wrong code page would not be found.
    check(s.find(L"Москва") >= 0, "Москва is in the list, read back as Cyrillic");
    const struct {
        int id;
        const wchar_t* text;
    } expected[] = {
        {0, L" Параметры заставки \"Corvelle\""},  {IDC_SHOW_STARS, L"Показывать звезды"},
        {IDC_SHOW_TEXT, L"Показывать текстовую информацию"}, {IDC_PLACE_GROUP, L"Место наблюдателя"},
        {IDC_LON_LABEL, L"Долгота"},                  {IDC_CITY_LABEL, L"Список городов"},
        {IDC_ADD_PLACE, L"Добавить в список"},        {IDC_DELETE_PLACE, L"Удалить из списка"},
        {IDC_DMS_LABEL, L"градусы  минуты секунды"},  {IDC_LANGUAGE_LABEL, L"Язык"},
        {IDC_ABOUT, L"О программе"},                  {IDOK, L"OK"},
    };
    for (const auto& e : expected) {
        // Id 0 stands for the dialog's own caption, read from the dialog window.
        const std::wstring shown = e.id == 0 ? text_of(s.dialog) : s.text(e.id);
        check(shown == e.text, "Russian text of control " + std::to_string(e.id), utf8(shown));
    }
    check(setting_int("Language", 4) == 1, "Language 1 is written");
    // Index 0 is English; the list goes back to its English count.
    s.language(0);
    check(s.text(IDC_SHOW_STARS) == L"Show stars" && s.city_count() == english_count, "back to English");
    s.end(false);
}

// Adds NAME (typed) to the list of the dialog and answers the boxes; the texts seen.
std::wstring add(Saver& s, const wchar_t* name, int answer = IDYES) {
    // The box's text is returned so the caller can check which box came: confirmation, refusal or
    // warning; it is empty when no box appeared.
    s.name(name);
    s.click_later(IDC_ADD_PLACE);
    std::wstring text;
    s.box(answer, nullptr, &text);
    return text;
}

// Fresh settings and files, the dialog open in English; count: the places of the file.
Saver open_english(int& count) {
    // The count is taken from the fresh file before the dialog can change it.
    fresh_settings(0);
    load_clean("town_en");
    count = gTable.nCities;
    return open_dialog();
}

void adding_places() {
    int count = 0;
    Saver s = open_english(count);
    if (!s.dialog) return;
    s.choose(L"London");
    // 47°22' and 8°33'; London is western, so the click below makes the longitude eastern.
    s.place({L"47", L"22", L"0", L"8", L"33", L"0"});
    s.click(IDC_LON_HEMISPHERE);
    // "Zürich Nord" is typed in full: ü has a byte in code page 1252, so the name can be stored.
    const std::wstring confirm = add(s, L"Zürich Nord");
    check(contains(confirm, L"In the list the new location will be added:") && contains(confirm, L"Name: Zürich Nord") &&
              contains(confirm, L"Latitude: 47°22'0\" N") && contains(confirm, L"Longitude: 8°33'0\" E"),
          "the confirmation names the place", utf8(confirm));
    check(load_clean("town_en") && gTable.nCities == count + 1 && city_index("Zürich Nord", kCp1252) >= 0,
          "Zürich Nord is added to a file that parses cleanly");
    check(s.city_at(s.selected()) == L"Zürich Nord", "the new place is selected");

    // Answered with OK, since a refusal has no Yes; the name differs only in case and is still
    // taken as a duplicate.
    const std::wstring duplicate = add(s, L"ZÜRICH NORD", IDOK);
    check(contains(duplicate, L"The name: ZÜRICH NORD already is in the list,"),
          "the same name in other case is refused", utf8(duplicate));
    // Cyrillic has no bytes in code page 1252, so the English list cannot hold the name.
    const std::wstring refused = add(s, L"Москва", IDOK);
    check(contains(refused, L"The name: Москва cannot be kept in the list,"), "a name the list cannot hold is refused",
          utf8(refused));
    // No at the confirmation must leave the file as it was.
    add(s, L"Not wanted", IDNO);
    check(load_clean("town_en") && gTable.nCities == count + 1, "only the confirmed place was added");
    s.end(false);

    // Russian: a Cyrillic name under an English system.
    s = open_dialog();
    if (!s.dialog) return;
    s.language(1);
    load_clean("town_ru");
    const int russian = gTable.nCities;
    // The name is typed wide and must reach the file in code page 1251, whatever the system's code
    // page is.
    const std::wstring russian_confirm = add(s, L"Тестоград");
    check(contains(russian_confirm, L"В список будет добавлено новое местоположение:") &&
              contains(russian_confirm, L"Название: Тестоград"),
          "the Russian confirmation reads as Cyrillic", utf8(russian_confirm));
    check(load_clean("town_ru") && gTable.nCities == russian + 1 && city_index("Тестоград", kCp1251) >= 0,
          "Тестоград is stored in code page 1251");
    s.end(false);

    // A missing file is created with the one place.
    fresh_settings(0);
    // Deleted after fresh_settings, which would otherwise copy it back.
    DeleteFileA(path_of("town_en").c_str());
    s = open_dialog();
    if (!s.dialog) return;
    check(s.city_count() == 0, "a missing file gives an empty list");
    add(s, L"Firstplace");
    check(load_clean("town_en") && gTable.nCities == 1 && gTable.asName[0] == "Firstplace",
          "adding to a missing file creates it with one place");
    s.end(false);

    // A full list of 1350.
    fresh_settings(0);
    // The two leading bytes hold the record count, followed by one record per place; the loop
    // fills the list to kCityCapacity.
    std::vector<unsigned char> bytes = {0x46, 0x05};  // 1350
    for (int i = 0; i < kCityCapacity; ++i) put_city_record(bytes, 0, 10.0f, 20.0f, ("Place " + std::to_string(i)).c_str());
    FILE* file = std::fopen(path_of("town_en").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    s = open_dialog();
    if (!s.dialog) return;
    const std::wstring full = add(s, L"One too many", IDOK);
    check(contains(full, L"It is impossible to add the new location!"), "a full list refuses a place", utf8(full));
    check(load_clean("town_en") && gTable.nCities == kCityCapacity, "the full file is unchanged");
    s.end(false);
}

void deleting_places() {
    int count = 0;
    Saver s = open_english(count);
    if (!s.dialog) return;
    // Both names are read from the shown list before anything is deleted.
    const std::wstring first = s.city_at(0), second = s.city_at(1);
    s.name(first.c_str());
    s.click_later(IDC_DELETE_PLACE);
    std::wstring caption, question;
    // The question names the place typed in the combo box's edit, here the first of the list.
    check(s.box(IDYES, &caption, &question) && caption == L"Deleting from the list" &&
              question == L"Are you sure, that you want to delete the location - " + first,
          "the question names the first place", utf8(question));
    check(load_clean("town_en") && gTable.nCities == count - 1, "the first place is deleted from a clean file");
    // After the first place goes, the one that followed it is first and selected.
    check(s.selected() == 0 && s.city_at(0) == second, "the new first place is selected", utf8(s.city_at(0)));

    // Deleting the last place must select the one before it, which becomes the last.
    const int last = s.city_count() - 1;
    const std::wstring before_last = s.city_at(last - 1);
    s.name(s.city_at(last).c_str());
    s.click_later(IDC_DELETE_PLACE);
    s.box(IDYES);
    check(load_clean("town_en") && gTable.nCities == count - 2, "the last place is deleted");
    check(s.selected() == last - 1 && s.city_at(s.selected()) == before_last, "the new last place is selected");

    // A name not in the list, then an empty one, each brings its own warning box answered with OK.
    s.name(L"Atlantis");
    s.click_later(IDC_DELETE_PLACE);
    std::wstring absent;
    s.box(IDOK, nullptr, &absent);
    check(absent == L"The Name 'Atlantis' is absent in the list!", "a name not in the list", utf8(absent));
    s.name(L"");
    s.click_later(IDC_DELETE_PLACE);
    s.box(IDOK, nullptr, &absent);
    check(absent == L"The city is not selected from the list!", "an empty name", utf8(absent));
    s.name(second.c_str());
    s.click_later(IDC_DELETE_PLACE);
    // No at the question keeps the place, so the count stays two below the original.
    s.box(IDNO);
    check(load_clean("town_en") && gTable.nCities == count - 2, "No keeps the place");
    s.end(false);

    // The only place.
    fresh_settings(0);
    // A file with a count of one and a single record.
    std::vector<unsigned char> bytes = {1, 0};
    put_city_record(bytes, 0, 10.0f, 20.0f, "Lonely");
    FILE* file = std::fopen(path_of("town_en").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    s = open_dialog();
    if (!s.dialog) return;
    // Typed in lowercase: the saver must find "Lonely" ignoring case for the deletion to happen.
    s.name(L"lonely");
    s.click_later(IDC_DELETE_PLACE);
    s.box(IDYES);
    check(load_clean("town_en") && gTable.nCities == 0, "the only place is deleted");
    // An empty list leaves no selection, -1.
    check(s.city_count() == 0 && s.selected() == -1, "nothing is selected then");
    check(s.end(true) == 1, "OK after deleting the only place");
}

void about_box() {
    // Language 1 is stored before opening, so the dialog and its about box start in Russian.
    fresh_settings(1);
    Saver s = open_dialog();
    if (!s.dialog) return;
    s.click_later(IDC_ABOUT);
    HWND about = wait_window(s.pid, s.dialog, 10000);
    check(about != nullptr && text_of(about) == L"О заставке \"Corvelle\"", "About opens with the Russian title",
          about ? utf8(text_of(about)) : "");
    if (about) {
        check(text_of(GetDlgItem(about, IDC_ABOUT_MAIL)) == L"support@corvelle.example" &&
                  text_of(GetDlgItem(about, IDC_ABOUT_WEB)) == L"www.corvelle.example",
              "About shows the maker's addresses");
        // Closed with its OK command; up to 5 s for it to go while the dialog must stay visible.
        PostMessageW(about, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 200 && IsWindow(about); ++i) pump(25);
        check(!IsWindow(about) && IsWindowVisible(s.dialog), "About closes, the dialog stays");
    }
    s.end(false);
}

void owner_of_c() {
    fresh_settings(0);
    // A visible popup of the driver is made the foreground window, so the saver started with /c
    // and a number must take it as owner.
    const HWND mine = CreateWindowExW(0, L"STATIC", L"foreground", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr);
    SetForegroundWindow(mine);
    Saver s = open_dialog("/c:123456");
    if (s.dialog) {
        check(GetWindow(s.dialog, GW_OWNER) == mine, "/c:123456 is owned by the foreground window");
        check(s.end(false) == 2, "/c:123456 Cancel ends with 2");
    }
    DestroyWindow(mine);
}

int run_zone() {
    // The C library must follow the system's zone, not the TZ that Wine hands down.
    SetEnvironmentVariableA("TZ", nullptr);
    // The names come wide: the narrow arguments would lose Cyrillic to the ANSI code page.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The whole command line: the mode, the saver, the folder and the two city names, English then
    // Russian; 2 when it is not six arguments.
    if (argv == nullptr || argc != 6) return 2;
    for (int language : {0, 1}) {
        const std::wstring want = argv[4 + language];
        // Each language starts from fresh settings, so the dialog picks its city from the time
        // zone alone.
        fresh_settings(language);
        Saver s = open_dialog();
        if (!s.dialog) return 1;
        check(s.city_at(s.selected()) == want, std::string("time-zone city ") + (language ? "ru" : "en"),
              utf8(s.city_at(s.selected())));
        s.end(false);
    }
    return gnFailures == 0 ? 0 : 1;
}

int run_hold(const char* what, int seconds) {
    // Any what but "en" stores Russian, "about" included.
    fresh_settings(std::strcmp(what, "en") == 0 ? 0 : 1);
    const DWORD start = GetTickCount();
    Saver s = open_dialog();
    if (!s.dialog) return 1;
    // Prints how long the dialog took to show, then how long choosing a city took.
    std::printf("the dialog showed %lu ms after the start\n", static_cast<unsigned long>(GetTickCount() - start));
    const DWORD chosen = GetTickCount();
    s.choose(std::strcmp(what, "en") == 0 ? L"London" : L"Лондон");
    std::printf("choosing a city took %lu ms\n", static_cast<unsigned long>(GetTickCount() - chosen));
    // Moved to 20, 20 without resizing or changing its place among windows, so screenshots find it
    // in the same spot.
    SetWindowPos(s.dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (std::strcmp(what, "about") == 0) {
        PostMessageW(s.dialog, WM_COMMAND, IDC_ABOUT, 0);
        // With "about" the about box is opened too, and waited for, before "ready".
        wait_window(s.pid, s.dialog, 10000);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Holds for the given seconds while handling messages, then kills the saver without ending the
    // dialog; the result is 0 once the dialog has opened.
    pump(static_cast<DWORD>(seconds) * 1000);
    TerminateProcess(s.process, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4) {
        // The saver and the folder are taken before the mode is known; each mode then checks its
        // own argument count.
        gSaver = argv[2];
        gFolder = argv[3];
    }
    if (argc >= 4 && std::strcmp(argv[1], "all") == 0) {
        const struct {
            const char* name;
            void (*run)();
        } cases[] = {{"choosing", choosing_a_city}, {"typing", typing_a_place},     {"refusing", refusing_a_bad_place},
                     {"russian", switching_to_russian}, {"adding", adding_places}, {"deleting", deleting_places},
                     {"about", about_box},           {"owner", owner_of_c}};
        // Optionally only the cases named after the folder.
        for (const auto& c : cases) {
            // With nothing after the folder every case runs; otherwise only those whose names are
            // given.
            bool wanted = argc == 4;
            for (int i = 4; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], c.name) == 0;
            if (wanted) c.run();
        }
        // Leave London chosen for the saver run that follows.
        fresh_settings(0);
        Saver s = open_dialog();
        if (s.dialog) {
            s.choose(L"London");
            check(s.end(true) == 1, "London chosen for the saver run");
        }
        return gnFailures == 0 ? 0 : 1;
    }
    if (argc == 6 && std::strcmp(argv[1], "zone") == 0) return run_zone();
    if (argc == 6 && std::strcmp(argv[1], "hold") == 0) return run_hold(argv[4], std::atoi(argv[5]));
    // Any other command line prints the usage and exits with 2.
    std::fprintf(stderr, "usage: config_dialog_driver all|zone|hold SAVER FOLDER ...\n");
    return 2;
}
