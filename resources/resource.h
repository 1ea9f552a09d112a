// Identifiers of the program's resources.
#pragma once

#define IDI_APP 1

#define IDD_ABOUT 100
#define IDC_ABOUT_LOGO 101
#define IDC_ABOUT_TITLE 102
#define IDC_ABOUT_VERSION 103
#define IDC_ABOUT_URL 104
