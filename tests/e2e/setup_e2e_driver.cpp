// Drives the real installer through its dialogs with window messages, as a person would,
// and checks what it shows and what it writes into the registry:
//   setup_e2e_driver complete SETUP FOLDER HANDOVER en|ru   a whole install ("" keeps the
//                                                            default folder)
//   setup_e2e_driver refuse SETUP                           folders it must not take
//   setup_e2e_driver fail SETUP FOLDER [cannot-write | not-written=NAME | drive-full=DRIVE]
//                                                            ends with "Setup is not complete"
//                                                            (naming the setting not written,
//                                                            or the drive too small and the
//                                                            room it needs there)
//   setup_e2e_driver cancel SETUP FOLDER                    Cancel while unpacking (test build)
//   setup_e2e_driver damage SETUP COPY                      COPY: the pack inside damaged
//   setup_e2e_driver lock-key                               a settings key that cannot be made
//   setup_e2e_driver shoot SETUP DIR en|ru                  screenshots of both dialogs
//   setup_e2e_driver decode PACK IMAGE                      the installer's unpacking, alone
//   setup_e2e_driver settings FOLDER en|ru                  the settings a whole install writes
//   setup_e2e_driver entry FOLDER                           the entry in the installed programs
//   setup_e2e_driver uninstall en|ru yes|no [KEPT...]       the entry's uninstall command, the
//                                                            question answered; KEPT: the names
//                                                            the final message lists
//   setup_e2e_driver kill POINT SETUP FOLDER window|silent  installs (test build) until it is
//                                                            held at POINT, and kills it there
//   setup_e2e_driver whole SETUP FOLDER [killed]            nothing half-written under a whole
//                                                            file's name (killed: temporaries
//                                                            may stay)
//   setup_e2e_driver fill FOLDER KB                         a drive of KB kilobytes fills up
//   setup_e2e_driver silent CODE LINE [TEXT...]             runs LINE (@quiet: the entry's quiet
//                                                            uninstall command): no window, exit
//                                                            code CODE, each TEXT on its stderr
//                                                            (!TEXT: not on it)
// Prints one line per check; exits 0 when every check held.
#include "texture_pack.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counted by check; each scenario returns 1 when any check failed, so main's exit code covers all
// of them.
int gnFailures = 0;

// Converts in two passes, measuring first and then filling; the string gets exactly n bytes and no
// terminator is added.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// The same two passes in reverse; the driver's narrow strings, including the Russian texts in this
// file, are read as UTF-8.
std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

// Returns ok so a check can guard the step after it, as in if (!check(...)) return.
bool check(bool ok, const std::string& what, const std::string& detail = {}) {
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    if (!ok) ++gnFailures;
    return ok;
}

// Polls every 20 ms without pumping messages; this driver owns no windows that anything waits on.
template <typename Pred>
bool wait_until(DWORD timeout_ms, Pred done) {
    // The unsigned subtraction below keeps working across the wrap of GetTickCount.
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeout_ms) return false;
        Sleep(20);
    }
    return true;
}

// Text longer than 1023 characters is cut; the zeroed buffer gives "" when the call fails.
std::wstring window_text(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// Class names such as "#32770" for dialogs and "Static" fit well within 64.
std::wstring class_name(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Whether a process started by parent runs (its name may not be known yet).
bool child_running(DWORD parent) {
    // A snapshot of all processes: true when any has parent as its parent id, which works before
    // the child's name can be known.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == parent;
    CloseHandle(snapshot);
    return found;
}

// ---------------------------------------------------------------- the installer's windows

struct Installer {
    // A null hProcess means the start failed; dwProcessId is used to find the installer's windows.
    HANDLE hProcess = nullptr;
    DWORD dwProcessId = 0;
};

// Starts a whole command line; its standard error goes to error_pipe when one is given.
Installer start_line(std::wstring line, HANDLE error_pipe = nullptr) {
    Installer run;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // Only standard error is redirected; with STARTF_USESTDHANDLES the other two standard handles
    // stay null.
    if (error_pipe != nullptr) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdError = error_pipe;
    }
    PROCESS_INFORMATION pi = {};
    // Handle inheritance is switched on only when a pipe is given; the caller makes the pipe's
    // read end non-inheritable.
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, error_pipe != nullptr, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        run.hProcess = pi.hProcess;
        run.dwProcessId = pi.dwProcessId;
    }
    // Every start is itself a check, printed with the full command line.
    check(run.hProcess != nullptr, "started", utf8(line));
    return run;
}

// The path is quoted so spaces stay in one argument; no arguments follow.
Installer start(const std::string& setup) { return start_line(L"\"" + wide(setup) + L"\""); }

// A visible top-level dialog of the installer: the one holding control id, (id 0) a
// message box, titled "Corvelle 3D", or (kOtherDialog) any but the welcome dialog.
constexpr int kOtherDialog = -1;
// EnumWindows walks the top-level windows; the search state travels through lParam because a
// capture-free lambda converts to the callback type.
HWND find_dialog(const Installer& run, int id) {
    struct Search {
        DWORD pid;
        int id;
        HWND found;
    } search = {run.dwProcessId, id, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            // Skips windows of other processes, hidden ones, and any that are not standard dialogs
            // of class #32770; message boxes and the installer's dialogs both are.
            if (pid != s->pid || !IsWindowVisible(hwnd) || class_name(hwnd) != L"#32770") return TRUE;
            // id > 0 picks the dialog owning that control, e.g. 1014 for the welcome dialog's
            // folder field or 1026 for the progress text; 0 picks by exact title; kOtherDialog
            // picks the first dialog without field 1014.
            const bool match = s->id > 0    ? GetDlgItem(hwnd, s->id) != nullptr
                               : s->id == 0 ? window_text(hwnd) == L"Corvelle 3D"
                                            : GetDlgItem(hwnd, 1014) == nullptr;
            if (!match) return TRUE;
            s->found = hwnd;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls for up to 30 s; the check names what was awaited, so a missing dialog shows as "<what>
// shown" failing.
HWND wait_dialog(const Installer& run, int id, const char* what) {
    HWND found = nullptr;
    wait_until(30000, [&] { return (found = find_dialog(run, id)) != nullptr; });
    check(found != nullptr, std::string(what) + " shown");
    return found;
}

// The message box's text: its longest static text.
std::wstring message_text(HWND box) {
    // Message boxes hold buttons and an icon static besides the text; the icon's text is empty, so
    // the longest static is the message.
    std::wstring longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (class_name(child) == L"Static" && window_text(child).size() > longest.size()) longest = window_text(child);
    return longest;
}

// Waits for a message box, checks its text (or how it starts) and presses the button.
void answer(const Installer& run, const std::string& expected, int button, bool start_only = false) {
    // Message boxes are found by their title (id 0).
    HWND box = wait_dialog(run, 0, ("message \"" + expected + "\"").c_str());
    if (box == nullptr) return;
    const std::wstring text = message_text(box);
    // start_only compares only the beginning, since rfind(x, 0) == 0 holds when the text starts
    // with x; it is used where a varying number follows.
    check(start_only ? text.rfind(wide(expected), 0) == 0 : text == wide(expected), "message text", utf8(text));
    // Posted rather than sent, so the driver does not wait while the installer handles the click.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    // Waits until the box is gone or hidden, so the next find_dialog cannot return this same box.
    wait_until(10000, [&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

void click(HWND dialog, int id) {
    // Mimics the notification a clicked button sends its parent: the id, BN_CLICKED and the
    // control's handle.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void expect_text(HWND dialog, int id, const std::string& expected) {
    // id 0 means the dialog's own title, as in the first entry of kWelcome.
    const HWND control = id == 0 ? dialog : GetDlgItem(dialog, id);
    const std::wstring text = window_text(control);
    check(text == wide(expected), "text of " + std::to_string(id), utf8(text));
}

std::wstring field_text(HWND dialog, int id) {
    wchar_t text[1024] = {};
    // Reads the field with a 1024-character limit, so longer text is cut.
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

void set_field(HWND dialog, const std::string& text) {
    // The folder field is always control 1014; the temporary wide string lives until the send
    // returns.
    SendMessageW(GetDlgItem(dialog, 1014), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
}

void choose_language(HWND dialog, int index) {
    const HWND list = GetDlgItem(dialog, 1018);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would
    // cause is sent by hand afterwards.
    SendMessageW(list, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1018, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void expect_exit(Installer& run, DWORD expected = 0) {
    // Waits up to 30 s; a process still running is killed, and 99 is reported as its code.
    const bool ended = WaitForSingleObject(run.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD code = 99;
    if (ended) GetExitCodeProcess(run.hProcess, &code);
    else TerminateProcess(run.hProcess, 99);
    check(ended && code == expected, "ended with " + std::to_string(expected), std::to_string(code));
    // The handle is closed and cleared, so run cannot be waited on again.
    CloseHandle(run.hProcess);
    run.hProcess = nullptr;
}

// ---------------------------------------------------------------- texts of both languages

struct WelcomeTexts {
    // A control id (0 for the title) with its expected text in each language.
    int id;
    const char* english;
    const char* russian;
};
const WelcomeTexts kWelcome[] = {
    {0, "Setup - Corvelle 3D Screensaver", "Установка заставки Corvelle 3D"},
    {1010, "Cancel", "Отмена"},
    {1, "Install", "Установить"},
    {1012, "© Brindlecote. All rights reserved.", "© Brindlecote. Все права защищены."},
    {1013, "Browse", "Сменить"},
    {1015, "Setup will install Corvelle 3D in the following folder:", "Заставка будет установлена в следующий каталог:"},
    {1016, "version 1.4     FreeWare", "Версия 1.4   Распространяется свободно"},
    {1017, "Language", "Язык"},
};
// Index 0 is English and 1 is Russian, the same index check_registry gets as the language.
const char* kComplete[2] = {"Setup is complete", "Установка программы завершена"};
const char* kNotComplete = "Setup is not complete";

// ---------------------------------------------------------------- registry

void check_registry(const std::string& folder, int language) {
    HKEY key;
    // Reads the settings key of the current user; when it is missing, nothing else is checked.
    if (!check(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote\\Corvelle\\Setting", 0, KEY_READ, &key) ==
                   ERROR_SUCCESS,
               "settings key exists"))
        return;
    struct Value {
        const char* name;
        DWORD type;
        std::string data;
    };
    // REG_SZ data is compared with its terminating NUL, hence + '\0'. Language is four bytes with
    // the index first, e.g. Russian gives 01 00 00 00; ShowStar and ShowText are one byte each,
    // set to 1.
    const Value want[] = {
        {"textures00", REG_SZ, folder + "moon_2048x1024.bmp" + '\0'},
        {"textures01", REG_SZ, folder + "moon_256x128.bmp" + '\0'},
        {"places00", REG_SZ, folder + "town_en" + '\0'},
        {"places01", REG_SZ, folder + "town_ru" + '\0'},
        {"Language", REG_BINARY, std::string(1, static_cast<char>(language)) + std::string(3, '\0')},
        {"ShowStar", REG_BINARY, std::string(1, '\1')},
        {"ShowText", REG_BINARY, std::string(1, '\1')},
    };
    // Wine enumerates a key's values sorted by name, not in the order they were written, so
    // each value is checked by its name, and the count.
    for (const Value& w : want) {
        // size comes back as the stored byte count, so got is compared with its exact length, NUL
        // included.
        unsigned char data[600] = {};
        DWORD size = sizeof data, type = 0;
        const LONG rc = RegQueryValueExA(key, w.name, nullptr, &type, data, &size);
        const std::string got(reinterpret_cast<char*>(data), size);
        check(rc == ERROR_SUCCESS && type == w.type && got == w.data, std::string("value ") + w.name,
              std::to_string(type) + " " + got);
    }
    // The value count catches values written beside the seven expected.
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    check(count == 7, "seven values", std::to_string(count));
    RegCloseKey(key);
}

// ---------------------------------------------------------------- scenarios

int run_complete(const std::string& setup, const std::string& folder, const std::string& handover, bool russian) {
    Installer run = start(setup);
    if (!run.hProcess) return 1;
    // The welcome dialog is the one holding the folder field 1014.
    const HWND welcome = wait_dialog(run, 1014, "welcome dialog");
    if (!welcome) return 1;
    // The default folder is checked before anything can change it.
    check(utf8(field_text(welcome, 1014)) == "C:\\Program Files\\Corvelle 3D", "default folder",
          utf8(field_text(welcome, 1014)));
    // The installer starts in English, so every English text is checked first.
    for (const auto& t : kWelcome) expect_text(welcome, t.id, t.english);
    if (!russian) {
        // Cancel asks first; answering Cancel keeps everything as it was.
        click(welcome, 1010);
        answer(run, "Setup is not complete.\r\nYou really want to exit Setup?", IDCANCEL);
        check(IsWindowVisible(welcome) && utf8(field_text(welcome, 1014)) == "C:\\Program Files\\Corvelle 3D",
              "welcome dialog stays after the question");
    } else {
        // Item 1 of the language list is Russian; every control is expected to be relabelled at
        // once.
        choose_language(welcome, 1);
        for (const auto& t : kWelcome) expect_text(welcome, t.id, t.russian);
    }
    if (!folder.empty()) set_field(welcome, folder);
    // The folder is read back from the field, so an empty folder argument checks the default; a
    // trailing backslash is added because the registry paths are folder plus file name.
    std::string installed = utf8(field_text(welcome, 1014));
    if (installed.back() != '\\') installed += '\\';
    DeleteFileA(handover.c_str());
    const DWORD started = GetTickCount();
    click(welcome, 1);
    HWND box = nullptr;
    // The first message box after Install is taken as the end message; the time until it appears
    // is printed for information.
    wait_until(30000, [&] { return (box = find_dialog(run, 0)) != nullptr; });
    std::printf("     Install to the end message: %lu ms\n", static_cast<unsigned long>(GetTickCount() - started));
    // The display settings are asked to open before "Setup is complete" shows: the stand-in
    // runs by then, or has already recorded its command line.
    check(GetFileAttributesA(handover.c_str()) != INVALID_FILE_ATTRIBUTES || child_running(run.dwProcessId),
          "hand-over started before the message");
    // Only after this answer does the installer end; the hand-over record, the exit code and the
    // registry are checked after it.
    answer(run, kComplete[russian ? 1 : 0], IDOK);
    check(wait_until(30000, [&] { return GetFileAttributesA(handover.c_str()) != INVALID_FILE_ATTRIBUTES; }),
          "hand-over recorded");
    expect_exit(run);
    check_registry(installed, russian ? 1 : 0);
    return gnFailures == 0 ? 0 : 1;
}

int run_refuse(const std::string& setup) {
    Installer run = start(setup);
    if (!run.hProcess) return 1;
    const HWND welcome = wait_dialog(run, 1014, "welcome dialog");
    if (!welcome) return 1;
    // A folder name with Cyrillic letters, which the installer must refuse as outside the code
    // page.
    set_field(welcome, "C:\\Луна");
    click(welcome, 1);
    answer(run, "The folder name has characters that this system cannot use in file names. "
                "Please choose another folder.", IDOK);
    check(IsWindowVisible(welcome), "welcome dialog stays after a folder outside the code page");
    // 236 characters with the backslash: the pack's temporary name would reach 260.
    set_field(welcome, "C:\\" + std::string(232, 'd'));
    click(welcome, 1);
    answer(run, "The folder path is too long. Please choose a shorter one.", IDOK);
    check(IsWindowVisible(welcome), "welcome dialog stays after a folder too long");
    // The same long path, still in the field, must now give the Russian message after switching
    // language.
    choose_language(welcome, 1);
    click(welcome, 1);
    answer(run, "Слишком длинный путь к каталогу. Выберите более короткий.", IDOK);
    // Browse opens the system's folder browser with its title in the dialog's language;
    // cancelling it leaves the field as it was.
    const std::wstring field = field_text(welcome, 1014);
    click(welcome, 1013);
    HWND browser = nullptr;
    wait_until(30000, [&] {
        // The browser is found as a dialog of the installer that, unlike the welcome dialog, has
        // no folder field.
        browser = find_dialog(run, kOtherDialog);
        return browser != nullptr;
    });
    if (check(browser != nullptr, "folder browser shown")) {
        std::wstring texts;
        // Joins every child's text with "|", since the control holding the title has no known id.
        for (HWND child = GetWindow(browser, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            texts += window_text(child) + L"|";
        check(texts.find(wide("Выберите каталог для установки")) != std::wstring::npos, "folder browser's title",
              utf8(texts));
        // IDCANCEL as wParam is what the browser's own Cancel button sends.
        PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
        wait_until(10000, [&] { return !IsWindow(browser); });
    }
    check(field_text(welcome, 1014) == field, "folder unchanged after the browser was cancelled");
    click(welcome, 1010);
    // In Russian the question is asked without the first line; OK confirms, and the installer must
    // then exit with 0.
    answer(run, "Вы действительно хотите прервать установку программы?", IDOK);
    expect_exit(run);
    return gnFailures == 0 ? 0 : 1;
}

// Starts the installer and presses Install with folder in the field; false when the
// welcome dialog did not show.
bool install_into(Installer& run, const std::string& setup, const std::string& folder) {
    run = start(setup);
    if (!run.hProcess) return false;
    const HWND welcome = wait_dialog(run, 1014, "welcome dialog");
    if (!welcome) return false;
    set_field(welcome, folder);
    click(welcome, 1);
    return true;
}

int run_fail(const std::string& setup, const std::string& folder, const std::string& why) {
    Installer run;
    if (!install_into(run, setup, folder)) return 1;
    // cannot-write expects a message about the saver file first, then falls through to the plain
    // "Setup is not complete" below.
    if (why == "cannot-write") answer(run, "Can't write file Corvelle.scr", IDOK);
    const std::string not_written = "not-written=", drive_full = "drive-full=";
    // not-written=places01 expects "Setup is not complete\r\nSettings not written: places01"; for
    // drive-full=D only the text up to "Setup needs " is compared, since the amount follows it.
    if (why.rfind(not_written, 0) == 0)
        answer(run, std::string(kNotComplete) + "\r\nSettings not written: " + why.substr(not_written.size()), IDOK);
    else if (why.rfind(drive_full, 0) == 0)
        answer(run,
               std::string(kNotComplete) + "\r\nNot enough space on drive " + why.substr(drive_full.size()) +
                   ". Setup needs ",
               IDOK, true);
    else
        answer(run, kNotComplete, IDOK);
    expect_exit(run);
    return gnFailures == 0 ? 0 : 1;
}

int run_cancel(const std::string& setup, const std::string& folder) {
    Installer run;
    if (!install_into(run, setup, folder)) return 1;
    // Control 1026 is found only on the progress dialog.
    const HWND progress = wait_dialog(run, 1026, "progress dialog");
    if (!progress) return 1;
    // A backslash is added here, so folder is expected without a trailing one.
    const std::string part = folder + "\\moon_2048x1024.bmp.part";
    check(wait_until(30000, [&] { return window_text(GetDlgItem(progress, 1026)) == L"Unpacking of pictures..."; }),
          "unpacking shown");
    // The temporary file appearing shows that unpacking is under way, so Cancel lands mid-write.
    check(wait_until(30000, [&] { return GetFileAttributesA(part.c_str()) != INVALID_FILE_ATTRIBUTES; }),
          "the image is being written under its temporary name");
    click(progress, IDCANCEL);
    // After this answer the installer must exit with 0.
    answer(run, "Setup is interrupted", IDOK);
    expect_exit(run);
    return gnFailures == 0 ? 0 : 1;
}

int run_damage(const std::string& setup, const std::string& copy) {
    // The pack is read from the original, so the copy is the only file changed.
    if (!check(CopyFileA(setup.c_str(), copy.c_str(), FALSE) != 0, "installer copied")) return 1;
    const HMODULE module = LoadLibraryExA(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The type is the string "RT_RCDATA", not the numeric RT_RCDATA constant, so only resources
    // stored under that name match.
    const HRSRC info = module ? FindResourceA(module, MAKEINTRESOURCEA(147), "RT_RCDATA") : nullptr;
    if (!check(info != nullptr, "pack found in the installer")) return 1;
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, info)));
    std::vector<unsigned char> pack(bytes, bytes + SizeofResource(module, info));
    FreeLibrary(module);
    // XORs 64 bytes in the middle of the pack with a fixed mask, damaging the content while
    // keeping its size.
    for (std::size_t i = pack.size() / 2; i < pack.size() / 2 + 64; ++i) pack[i] ^= 0x5A;
    // FALSE keeps the copy's other resources; only this one is replaced, under the neutral
    // language, and EndUpdateResourceA with FALSE writes the change.
    const HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    const bool ok = update && UpdateResourceA(update, "RT_RCDATA", MAKEINTRESOURCEA(147),
                                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), pack.data(),
                                              static_cast<DWORD>(pack.size())) &&
                    EndUpdateResourceA(update, FALSE);
    return check(ok, "damaged pack put into the copy") ? 0 : 1;
}

int run_lock_key() {
    // Non-volatile keys cannot live under a volatile one: "Corvelle" cannot be created.
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote");
    HKEY key;
    const LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote", 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_WRITE, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    HKEY child;
    const LONG refused = RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote\\Corvelle", 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &child, nullptr);
    if (refused == ERROR_SUCCESS) RegCloseKey(child);
    // Passes only when the volatile parent was made and the non-volatile child was refused; the
    // refusal's error code is printed.
    check(rc == ERROR_SUCCESS && refused != ERROR_SUCCESS, "settings key cannot be created",
          std::to_string(refused));
    return gnFailures == 0 ? 0 : 1;
}

// The window's pixels from the screen, as a 24-bit bitmap file.
void save_window(HWND hwnd, const std::string& path) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // The window's outer size, frame included, in screen coordinates.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A positive height makes the bitmap bottom-up, the row order BMP files store.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // Copies whatever is on screen at the window's place, so a window on top would be captured
    // too.
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // Makes sure the blit has reached bits before they are written out.
    GdiFlush();
    // Rows are padded to a multiple of four bytes: a 301-pixel row takes 903 bytes, rounded up to
    // 904.
    const DWORD row = (static_cast<DWORD>(w) * 3 + 3) & ~3u, size = row * h;
    BITMAPFILEHEADER fh = {};
    // The file signature of a BMP; the pixels start right after the two headers, since 24-bit
    // images have no palette.
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
                    std::fwrite(bits, 1, size, f) == size;
    if (f) std::fclose(f);
    check(ok, "screenshot " + path);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

int run_shoot(const std::string& setup, const std::string& dir, bool russian) {
    Installer run = start(setup);
    if (!run.hProcess) return 1;
    const HWND welcome = wait_dialog(run, 1014, "welcome dialog");
    if (!welcome) return 1;
    if (russian) choose_language(welcome, 1);
    const char* tag = russian ? "ru" : "en";
    // Brought to the front and repainted at once, so the screen copy shows only this dialog, fully
    // drawn.
    SetForegroundWindow(welcome);
    RedrawWindow(welcome, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);  // the X server shows what Wine drew
    save_window(welcome, dir + "\\setup-welcome-" + tag + ".bmp");
    set_field(welcome, "C:\\Corvelle shots");
    click(welcome, 1);
    const HWND progress = wait_dialog(run, 1026, "progress dialog");
    if (!progress) return 1;
    // Waits until unpacking writes its temporary file, so the progress dialog is captured
    // mid-unpack.
    wait_until(30000, [&] { return GetFileAttributesA("C:\\Corvelle shots\\moon_2048x1024.bmp.part") != INVALID_FILE_ATTRIBUTES; });
    Sleep(300);
    save_window(progress, dir + "\\setup-progress-" + tag + ".bmp");
    click(progress, IDCANCEL);
    answer(run, russian ? "Установка программы была прервана" : "Setup is interrupted", IDOK);
    expect_exit(run);
    return gnFailures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- faults

// Installs with the test build until it is held at point (it sets the event), then kills it
// there as a crash or a power cut would.
int run_kill(const std::string& point, const std::string& setup, const std::string& folder, bool window) {
    // A manual-reset event, created unsignalled; the test build is expected to set it by this name
    // when it reaches the point given below.
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"corvelle_setup_held");
    // Set in the driver's own environment, from which the installer started next inherits it.
    SetEnvironmentVariableW(L"CORVELLE_SETUP_HOLD", wide(point).c_str());
    Installer run;
    if (window) {
        if (!install_into(run, setup, folder)) return 1;
    } else {
        // The silent install: /S, and the folder in a quoted /D= argument.
        run = start_line(L"\"" + wide(setup) + L"\" /S \"/D=" + wide(folder) + L"\"");
        if (!run.hProcess) return 1;
    }
    const HANDLE both[2] = {held, run.hProcess};
    // WAIT_OBJECT_0 means held; WAIT_OBJECT_0 + 1 means the installer ended before reaching the
    // point, and the check reports the value.
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, 60000);
    check(woke == WAIT_OBJECT_0, "held " + point, std::to_string(woke));
    // Killed without a chance to clean up, leaving the files as an interrupted run would.
    check(TerminateProcess(run.hProcess, 9) != 0, "killed");
    check(WaitForSingleObject(run.hProcess, 30000) == WAIT_OBJECT_0, "ended");
    CloseHandle(run.hProcess);
    CloseHandle(held);
    return gnFailures == 0 ? 0 : 1;
}

std::string lower(std::string s) {
    // The unsigned char cast keeps tolower defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file setup writes, by its lower-case name, as it is when whole: the payload from
// setup's resources, the image unpacked from its pack, setup's own bytes.
std::vector<std::pair<std::string, std::string>> whole_files(const std::string& setup) {
    std::vector<std::pair<std::string, std::string>> files;
    const HMODULE module = LoadLibraryExA(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!check(module != nullptr, "payload of " + setup)) return files;
    // Resources from 144 pair with strings from 200 as content and file name, e.g. 145 with 201;
    // the loop stops at the first gap or after seven.
    for (int i = 0; i < 7; ++i) {
        char name[260] = {};
        const HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(144 + i), "RT_RCDATA");
        if (info == nullptr || LoadStringA(module, 200 + i, name, sizeof name) <= 0) break;
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, info)));
        files.emplace_back(lower(name), std::string(bytes, SizeofResource(module, info)));
    }
    FreeLibrary(module);
    // The pack is also unpacked here, since setup writes its image under the bitmap's name; only
    // the first match is used.
    for (const auto& f : files)
        if (f.first == "moon_1024x1024.pack") {
            std::vector<unsigned char> bitmap;
            unpack_texture_bytes(reinterpret_cast<const unsigned char*>(f.second.data()), f.second.size(), bitmap,
                                 nullptr);
            files.emplace_back("moon_2048x1024.bmp", std::string(bitmap.begin(), bitmap.end()));
            break;
        }
    // The installer copies itself, so its own bytes are the whole form of that name.
    files.emplace_back("setup_corvelle.exe", read_file(setup));
    return files;
}

// A file setup wrote, when it is there: whole, under one of setup's names.
void check_whole(const std::vector<std::pair<std::string, std::string>>& files, const std::string& path,
                 const std::string& what) {
    // A missing file passes, since a killed run may not have reached it.
    if (!exists(path)) {
        check(true, what + " absent", path);
        return;
    }
    // The name after the last backslash, lowered, so differences in letter case do not matter.
    const std::string name = lower(path.substr(path.find_last_of('\\') + 1));
    for (const auto& f : files)
        if (f.first == name) {
            check(read_file(path) == f.second, what + " whole", path);
            return;
        }
    // A file under any other name was not written by setup.
    check(false, what + " is one of setup's files", path);
}

std::string setting_path(const char* name) {
    char value[600] = {};
    // One byte is left for the NUL; RRF_RT_REG_SZ accepts only string values, and anything else
    // gives "".
    DWORD size = sizeof value - 1, type = 0;
    return RegGetValueA(HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote\\Corvelle\\Setting", name, RRF_RT_REG_SZ, &type,
                        value, &size) == ERROR_SUCCESS
               ? std::string(value)
               : std::string();
}

// Declared here because it is defined further down, with the uninstall entry.
std::string entry_string(const char* name);

int run_whole(const std::string& setup, std::string folder, bool killed) {
    // Folder and file names are joined without a separator below.
    if (folder.back() != '\\') folder += '\\';
    const auto files = whole_files(setup);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string lowered = lower(name);
            // Names ending in ".part" are temporaries, allowed only after a kill.
            if (lowered.size() > 5 && lowered.compare(lowered.size() - 5, 5, ".part") == 0)
                check(killed, "a temporary file", folder + name);
            else
                check_whole(files, folder + name, "file");
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    check_whole(files, "C:\\windows\\system32\\Corvelle.scr", "the saver");
    // Every file a setting names must be whole as well.
    for (const char* value : {"textures00", "textures01", "places00", "places01"}) {
        const std::string path = setting_path(value);
        if (!path.empty()) check_whole(files, path, std::string("the file ") + value + " names");
    }
    const std::string command = entry_string("UninstallString");
    if (!command.empty()) {
        // The command starts with a quoted path, so taking the text from index 1 up to the next
        // quote gives the path, e.g. C:\X\setup_corvelle.exe from "\"C:\X\setup_corvelle.exe\"
        // /uninstall".
        const std::string uninstaller = command.substr(1, command.find('"', 1) - 1);
        check(exists(uninstaller), "the entry's uninstaller is there", uninstaller);
        check_whole(files, uninstaller, "the entry's uninstaller");
    }
    return gnFailures == 0 ? 0 : 1;
}

// Fills the drive of folder: writing stops at a full drive, near its size, and says so.
int run_fill(const std::string& folder, unsigned long kb) {
    ULARGE_INTEGER free_bytes = {};
    GetDiskFreeSpaceExA(folder.c_str(), &free_bytes, nullptr, nullptr);
    const unsigned long long size = kb * 1024ull;
    // The drive must start empty: free space at most KB*1024 bytes and within 64 KB of it, e.g. KB
    // 1024 accepts 983040 to 1048576 bytes free.
    check(free_bytes.QuadPart <= size && free_bytes.QuadPart + 65536 >= size, "free space of an empty drive",
          std::to_string(free_bytes.QuadPart));
    const std::string probe = folder + "\\probe.bin";
    const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!check(file != INVALID_HANDLE_VALUE, "probe created", probe)) return 1;
    std::vector<char> chunk(65536, 'p');
    unsigned long long total = 0;
    DWORD error = ERROR_SUCCESS;
    // Writes 64 KB chunks until a write fails or the total passes the drive's size; a partial
    // write still adds its bytes.
    while (total <= size) {
        DWORD written = 0;
        const BOOL ok = WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
        total += written;
        if (!ok) {
            error = GetLastError();
            break;
        }
    }
    CloseHandle(file);
    // Deleted so the drive is empty again for whatever runs next.
    DeleteFileA(probe.c_str());
    // Either error code counts as a full drive.
    check(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL, "the drive filled up", std::to_string(error));
    check(total <= size && total + 65536 >= size, "written before it was full", std::to_string(total));
    return gnFailures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- uninstall entry and removal

constexpr const char* kEntryKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvelle 3D";

// Reads from the local machine's entry; up to 1023 bytes leave room for a NUL, and a missing or
// non-string value gives "".
std::string entry_string(const char* name) {  // "" without the entry
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

std::uint64_t size_of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // 0 for a missing file, so it adds nothing to a sum.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Every value of the entry; its size is that of the saver and of every file in the folder,
// which right after an install are all the installer's.
int run_entry(std::string folder) {
    // InstallLocation is expected without the trailing backslash.
    if (folder.back() != '\\') folder += '\\';
    const std::string location = folder.substr(0, folder.size() - 1);
    const std::string uninstaller = "\"" + folder + "setup_corvelle.exe\" /uninstall";
    const struct {
        const char* name;
        std::string data;
    } strings[] = {
        {"DisplayName", "Corvelle 3D Screensaver"},
        {"DisplayVersion", "1.4"},
        {"Publisher", "Brindlecote"},
        {"InstallLocation", location},
        {"DisplayIcon", "C:\\windows\\system32\\Corvelle.scr"},
        {"UninstallString", uninstaller},
        {"QuietUninstallString", uninstaller + " /S"},
    };
    for (const auto& s : strings) {
        const std::string got = entry_string(s.name);
        check(got == s.data, std::string("entry ") + s.name, got);
    }
    // The saver in the system folder counts, along with the files directly in the folder;
    // subfolders are skipped.
    std::uint64_t bytes = size_of("C:\\windows\\system32\\Corvelle.scr");
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) bytes += size_of(folder + found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    const struct {
        const char* name;
        DWORD value;
    } numbers[] = {{"NoModify", 1}, {"NoRepair", 1}, {"EstimatedSize", static_cast<DWORD>((bytes + 1023) / 1024)}};
    HKEY key;
    if (!check(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ, &key) == ERROR_SUCCESS, "entry exists"))
        return 1;
    for (const auto& n : numbers) {
        DWORD value = 0, size = sizeof value, type = 0;
        const LONG rc = RegQueryValueExA(key, n.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        check(rc == ERROR_SUCCESS && type == REG_DWORD && value == n.value, std::string("entry ") + n.name,
              std::to_string(type) + " " + std::to_string(value) + ", want " + std::to_string(n.value));
    }
    RegCloseKey(key);
    return gnFailures == 0 ? 0 : 1;
}

struct RemovalTexts {
    const char* question;
    const char* removed;
    const char* kept;
};
// Index 0 is English and 1 is Russian; in the report the kept line is followed by the folder and
// the names.
const RemovalTexts kRemoval[2] = {
    {"Remove Corvelle 3D Screensaver and its files from this computer?", "Corvelle 3D Screensaver was removed.",
     "Files kept in the folder (not written by Setup, or changed since):"},
    {"Удалить заставку Corvelle 3D и её файлы с этого компьютера?", "Заставка Corvelle 3D удалена.",
     "Оставлены в каталоге (их записала не программа установки, или они изменены):"},
};

// What Programs and Features does: runs the entry's uninstall command, then answers.
int run_uninstall_dialog(bool russian, bool yes, const std::vector<std::string>& kept) {
    const RemovalTexts& texts = kRemoval[russian ? 1 : 0];
    // Both are read before the uninstaller runs, since it may remove the entry.
    const std::string command = entry_string("UninstallString"), location = entry_string("InstallLocation");
    if (!check(!command.empty(), "uninstall command in the entry")) return 1;
    Installer run = start_line(wide(command));
    if (!run.hProcess) return 1;
    // With No, the uninstaller must exit with 4 and show nothing more.
    answer(run, texts.question, yes ? IDYES : IDNO);
    if (!yes) {
        expect_exit(run, 4);
        return gnFailures == 0 ? 0 : 1;
    }
    std::string report = texts.removed;
    // With kept = {"a.txt"}, the report is removed, a blank line, the kept line, the folder and "
    // a.txt", with lines separated by CRLF.
    if (!kept.empty()) report += std::string("\r\n\r\n") + texts.kept + "\r\n" + location;
    for (const std::string& name : kept) report += "\r\n    " + name;
    answer(run, report, IDOK);
    expect_exit(run);
    return gnFailures == 0 ? 0 : 1;
}

// Stops the enumeration at the first visible top-level window owned by pid.
bool visible_window_of(DWORD pid) {
    struct Search {
        DWORD pid;
        bool found;
    } search = {pid, false};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && IsWindowVisible(hwnd)) s->found = true;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A run without a window: watched for windows until it ends, its standard error collected.
int run_silent(DWORD expected, const std::wstring& line, const std::vector<std::wstring>& texts) {
    // The pipe's ends are created inheritable; the read end is then made non-inheritable, so only
    // the write end reaches the child.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!check(CreatePipe(&read_end, &write_end, &inherit, 0) != 0, "pipe for stderr")) return 1;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const std::wstring command = line == L"@quiet" ? wide(entry_string("QuietUninstallString")) : line;
    Installer run = start_line(command, write_end);
    // The driver's copy of the write end is closed at once, so the child holds the only one.
    CloseHandle(write_end);
    if (!run.hProcess) return 1;
    std::string error;
    // Reads only as much as PeekNamedPipe reports available, so drain never blocks on a child that
    // writes nothing.
    auto drain = [&] {
        char buffer[4096];
        DWORD available = 0, read = 0;
        while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
               ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0)
            error.append(buffer, read);
    };
    bool window = false;
    const DWORD started = GetTickCount();
    // Polls every 10 ms for up to 60 s, looking for windows and draining stderr so a full pipe
    // cannot stall the child.
    while (WaitForSingleObject(run.hProcess, 10) == WAIT_TIMEOUT && GetTickCount() - started < 60000) {
        window = window || visible_window_of(run.dwProcessId);
        drain();
    }
    // A final drain picks up what was written just before the exit.
    drain();
    CloseHandle(read_end);
    std::printf("     stderr: %s\n", error.c_str());
    std::printf("     %lu ms\n", static_cast<unsigned long>(GetTickCount() - started));
    check(!window, "no window shown");
    // A text with a leading "!" must be absent, matched without the "!".
    for (const std::wstring& text : texts) {
        if (text.rfind(L"!", 0) == 0)
            check(error.find(utf8(text.substr(1))) == std::string::npos, "stderr does not say", utf8(text.substr(1)));
        else
            check(error.find(utf8(text)) != std::string::npos, "stderr says", utf8(text));
    }
    // expect_exit still waits up to 30 s more if the process outlived the polling.
    expect_exit(run, expected);
    return gnFailures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // arg gives "" past the end, so an optional argument such as fail's reason defaults to empty.
    const std::string command = argc > 1 ? argv[1] : "";
    auto arg = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
    if (command == "complete" && argc == 6) return run_complete(arg(2), arg(3), arg(4), arg(5) == "ru");
    if (command == "refuse" && argc == 3) return run_refuse(arg(2));
    // With no reason, arg(4) is "" and only the plain "Setup is not complete" is expected.
    if (command == "fail" && argc >= 4) return run_fail(arg(2), arg(3), arg(4));
    if (command == "cancel" && argc == 4) return run_cancel(arg(2), arg(3));
    if (command == "damage" && argc == 4) return run_damage(arg(2), arg(3));
    if (command == "lock-key" && argc == 2) return run_lock_key();
    if (command == "shoot" && argc == 5) return run_shoot(arg(2), arg(3), arg(4) == "ru");
    if (command == "decode" && argc == 4) return unpack_texture(arg(2).c_str(), arg(3).c_str(), stderr) ? 0 : 1;
    if (command == "settings" && argc == 4) {
        // check_registry joins folder and file names directly, so the trailing backslash is added
        // here.
        check_registry(arg(2).back() == '\\' ? arg(2) : arg(2) + '\\', arg(3) == "ru" ? 1 : 0);
        return gnFailures == 0 ? 0 : 1;
    }
    if (command == "kill" && argc == 6) return run_kill(arg(2), arg(3), arg(4), arg(5) == "window");
    // Any fourth argument other than "killed" counts as a run that was not killed.
    if (command == "whole" && argc >= 4) return run_whole(arg(2), arg(3), arg(4) == "killed");
    // stoul throws on text that is not a number, ending the driver.
    if (command == "fill" && argc == 4) return run_fill(arg(2), std::stoul(arg(3)));
    if (command == "entry" && argc == 3) return run_entry(arg(2));
    if (command == "uninstall" && argc >= 4)
        return run_uninstall_dialog(arg(2) == "ru", arg(3) == "yes", std::vector<std::string>(argv + 4, argv + argc));
    if (command == "silent" && argc >= 4) {
        // The command line and the text as typed (wide: a folder may hold any character).
        int count = 0;
        // Parsed again as UTF-16, since narrow argv would lose characters outside the code page;
        // words[3] is LINE and the words after it are the texts.
        LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
        const std::wstring line = words && count > 3 ? words[3] : L"";
        std::vector<std::wstring> texts;
        for (int i = 4; words && i < count; ++i) texts.push_back(words[i]);
        LocalFree(words);
        return run_silent(static_cast<DWORD>(std::stoul(arg(2))), line, texts);
    }
    std::fprintf(stderr, "usage: see the top of setup_e2e_driver.cpp\n");
    return 2;
}
