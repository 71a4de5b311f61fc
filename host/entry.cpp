// The saver program's entry: the whole run is the host's dispatch of its switch.
#include "host.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ExitProcess(static_cast<UINT>(host_entry()));
}
