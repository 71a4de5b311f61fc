// Ids of the About box and its controls (shared by its resource script and code).
#pragma once

#define IDD_ABOUT 102
#define IDC_ABOUT_WEB 1023
#define IDC_ABOUT_MAIL 1024
#define IDC_ABOUT_NOTICE 1025
