// displays: the monitors the full-screen window covers and where the scene draws in it.
#pragma once

#include "display_rules.h"
#include "scene_host_types.h"

struct SaverWindow;

// The monitors as the system reports them; one monitor of the screen's size if it cannot.
MonitorLayout read_monitor_layout();
// Where the scene draws in the window: the primary monitor's part of the full-screen
// window, else the whole client area.
Viewport scene_viewport(const SaverWindow* pssw);
