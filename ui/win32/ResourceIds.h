// The numbers that name the Windows program's resources: the window layouts (dialog templates),
// their controls and the pictures. Read by the resource compiler (app/brisko.rc) and by the Win32
// face, so it holds nothing but #define lines.
#pragma once

// Window layouts.
#define IDD_MAINFORM 100
#define IDD_SETTINGSFORM 101
#define IDD_INPUTTEXT 102
#define IDD_DETAILSFORM 103

// TMainForm's controls.
#define IDC_Bevel1 1000
#define IDC_ProgressBar1 1001
#define IDC_btnAnalyze 1002
#define IDC_btnClean 1003
#define IDC_chkJunkItems 1004
#define IDC_btnAbout 1005
#define IDC_StatusBar1 1006
#define IDC_lblCurrentItem 1007
#define IDC_btnSettings 1008

// TSettingsForm's controls, and its toolbar's buttons.
#define IDC_lblCustomCleanPaths 1100
#define IDC_lvCustomCleanPaths 1101
#define IDC_ToolBar1 1102
#define IDC_btnAdd 1103
#define IDC_btnRemove 1104

// The text-input dialog's controls (its buttons are IDOK and IDCANCEL).
#define IDC_InputPrompt 1200
#define IDC_InputText 1201

// TDetailsForm's controls (its Close button is IDCANCEL), and the commands of its list's menu.
#define IDC_lblFolder 1300
#define IDC_btnOpenFolder 1301
#define IDC_edtFilter 1302
#define IDC_lvFiles 1303
#define IDC_lblNotice 1304
#define IDC_lblSummary 1305
#define IDC_btnCopy 1306

// The command of a junk list line's context menu.
#define IDM_DETAILS 1400

// Pictures: PNG files, each at 16 and at 32 pixels.
#define IDP_ANALYZE_16 200
#define IDP_ANALYZE_32 201
#define IDP_CLEAN_16 202
#define IDP_CLEAN_32 203
#define IDP_ABOUT_16 204
#define IDP_ABOUT_32 205
#define IDP_SETTINGS_16 206
#define IDP_SETTINGS_32 207
#define IDP_UNCHECKED_16 208
#define IDP_UNCHECKED_32 209
#define IDP_CHECKED_16 210
#define IDP_CHECKED_32 211
#define IDP_ADD_16 212
#define IDP_ADD_32 213
#define IDP_REMOVE_16 214
#define IDP_REMOVE_32 215
