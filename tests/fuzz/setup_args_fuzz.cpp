// The installer's whole command line from arbitrary bytes. Any line must parse into a
// consistent command or be refused with a reason.
#include "fuzz_target.h"

#include "setup_command_line.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    installer::SetupCommand command;
    std::string error;
    if (!installer::parse_setup_command(line, command, error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    using installer::SetupMode;
    const bool extras = !command.folder.empty() || command.language >= 0;
    if (extras && command.mode != SetupMode::kSilentInstall) __builtin_trap();
    if (command.mode == SetupMode::kSilentInstall && !command.bSilent) __builtin_trap();
    if (command.language < -1 || command.language > 1) __builtin_trap();
    if (command.folder.find_first_of("\"/") != std::string::npos) __builtin_trap();
    return 0;
}
