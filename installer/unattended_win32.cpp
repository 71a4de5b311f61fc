// setup_corvelle /S: the install without a window, for scripts and administrators. It runs
// the welcome dialog's steps in order on this one thread and says on the standard error
// stream what a person would have read in a message box.
#include "installer_rules.h"
#include "installer_texts.h"
#include "setup_win32.h"
#include "uninstall_rules.h"

namespace installer {
namespace {

// Where console_line writes: the inherited standard error (a pipe or a file: UTF-8 bytes),
// else the console of the process that started setup (wide text): a windowed program has no
// console of its own.
struct ErrorStream {
    HANDLE handle = nullptr;
    bool console = false;
};

ErrorStream open_error_stream() {
    ErrorStream stream;
    DWORD mode = 0;
    const HANDLE inherited = GetStdHandle(STD_ERROR_HANDLE);
    if (inherited != nullptr && inherited != INVALID_HANDLE_VALUE && GetFileType(inherited) != FILE_TYPE_UNKNOWN) {
        stream.handle = inherited;
        stream.console = GetConsoleMode(inherited, &mode) != 0;
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) stream = {console, true};
    }
    return stream;
}

}  // namespace

bool console_line(const std::wstring& text) {
    static const ErrorStream stream = open_error_stream();
    if (stream.handle == nullptr) return false;
    const std::wstring line = text + L"\r\n";
    DWORD written = 0;
    if (stream.console) return WriteConsoleW(stream.handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
    std::string bytes;
    if (!narrow(line.c_str(), CP_UTF8, bytes)) return false;
    return WriteFile(stream.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
}

int silent_install(const SetupCommand& command) {
    gRun.silent = true;
    build_texts();
    text_block = command.language == 1   ? kRussianBlock
                 : command.language == 0 ? kEnglishBlock
                                         : default_text_block(LANGIDFROMLCID(GetThreadLocale()));
    const std::wstring field =
        command.folder.empty() ? widen(default_folder(), CP_ACP) : widen(command.folder, CP_UTF8);
    std::string folder;
    InstallerText refusal;
    if (!folder_taken(field, folder, refusal)) {
        message_box(nullptr, refusal, MB_OK);
        return kExitFolderRefused;
    }
    gRun.install_folder = folder;
    gRun.defaults = write_registry_defaults();
    if (!gRun.defaults.own_failed.empty()) {
        undo_incomplete_install();
        message_box_text(nullptr, end_message(kSetupNotComplete), MB_OK);
        return kExitNotComplete;
    }
    gRun.copy_ok = copy_payload(nullptr);
    gRun.unpack_ok = unpack_image(false);  // the decoder's progress lines would only clutter a script's output
    record_installed_size();
    if (!gRun.copy_ok || !gRun.unpack_ok) {
        undo_incomplete_install();
        message_box_text(nullptr, end_message(kSetupNotComplete), MB_OK);
        return kExitNotComplete;
    }
    message_box_wide(nullptr,
                     wide_text(installer_text(kSetupComplete)) + L": " +
                         widen(install_location(gRun.install_folder), CP_ACP) + wide_text(not_written_note().c_str()),
                     MB_OK);
    return kExitDone;
}

}  // namespace installer
