// The run modes the command line chooses. Portable, so the rules can be given one.
#pragma once

enum RunMode { RunFullScreen = 0, RunPreview = 1, RunWindowed = 2, RunConfigure = 3 };
