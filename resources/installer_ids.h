// Resource and control ids of setup_corvelle, shared by installer.rc and the installer's code.
#pragma once

#define IDB_WELCOME_PICTURE 129
#define IDI_SETUP 131
#define IDI_PROGRESS 132

// Welcome dialog.
#define IDD_WELCOME 133
#define IDC_CANCEL_SETUP 1010
#define IDC_RIGHTS 1012
#define IDC_BROWSE 1013
#define IDC_FOLDER 1014
#define IDC_FOLDER_LABEL 1015
#define IDC_VERSION 1016
#define IDC_LANGUAGE_LABEL 1017
#define IDC_LANGUAGE 1018
#define IDC_PICTURE 1019

// Progress dialog.
#define IDD_PROGRESS 130
#define IDC_PROGRESS_BAR 1025
#define IDC_STAGE 1026

// String table: the payload's file count and the file names, one per payload resource.
#define IDS_FILE_COUNT 104
#define IDS_FIRST_FILE_NAME 200

// Payload: resources of the named type "RT_RCDATA", in install order.
#define IDR_FIRST_PAYLOAD 144
