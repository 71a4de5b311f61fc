// Linked into setup_corvelle_test only: CORVELLE_REFUSE_SETTING=NAME (a value's registry
// name) makes every write of that value fail, as a full or locked registry would, from
// before setup's entry runs. A name the store does not hold ends the program at once, so a
// misspelt test cannot pass unrefused.
#include "settings_store.h"

#include <windows.h>

namespace {

[[maybe_unused]] const bool gbRefusing = [] {
    char name[64] = {};
    const DWORD n = GetEnvironmentVariableA("CORVELLE_REFUSE_SETTING", name, sizeof name);
    if (n == 0) return false;
    Setting value;
    if (n >= sizeof name || !setting_named(name, value)) ExitProcess(97);
    refuse_setting_write(value, true);
    return true;
}();

}  // namespace
