// Names and numbers by which the program's processes and windows find each other.
#pragma once

#include "Version.h"

namespace tap {

constexpr const char* kMainWindowCaption = "56F4AD0A-2E76-424F-80D8-CBEDFE70600A";
constexpr const char* kMutexName = "2CF6FBD6-FE4D-4B09-A2FD-39CD2820936E";
constexpr const char* kAppTitle = "Tapestrel " TAP_VERSION;
constexpr const char* kUpdateTrayHint = "Tapestrel Update";
constexpr const char* kAtomChangeBG = "Tapestrel Change Background HotKey";
constexpr const char* kAtomLoadFav = "Tapestrel Load Favourite Hotkey";
constexpr const char* kAtomClearBG = "Tapestrel Clear Background Hotkey";
constexpr const char* kAtomPreviousBG = "Tapestrel Previous Background Hotkey";
constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValueName = "Tapestrel";
constexpr const char* kAutoExitArg = "autoexit";

// Private window messages (WM_USER = 0x0400).
constexpr unsigned kWmBGLibRefresh = 0x0400 + 105;
constexpr unsigned kWmSearchDone = 0x0400 + 228;
constexpr unsigned kWmUpdateBGDone = 0x0400 + 344;
constexpr unsigned kWmSettingsChanged = 0x0400 + 392;
constexpr unsigned kWmAlreadyRunning = 0x0400 + 417;
// WM_COPYDATA's mark on a later start's arguments (each followed by a NUL, in UTF-8).
constexpr unsigned long kCopyDataArguments = 0x54415041;
constexpr unsigned kWmBGLibClosed = 0x0400 + 619;
constexpr unsigned kWmUpdateChecked = 0x0400 + 690;
constexpr unsigned kWmThumbnailsReady = 0x0400 + 701;

}  // namespace tap
