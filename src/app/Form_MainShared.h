// What the main window's files share: its private messages and timings.
#pragma once

#include <windows.h>

namespace tap::mainform {

constexpr const char* kMainWindowClass = "TapestrelMainForm";
constexpr UINT kWmAboutClosed = WM_APP + 10;
constexpr UINT kWmUpdateResult = WM_APP + 11;  // the update worker's result is in its mailbox
constexpr UINT kWmSettingsClosed = WM_APP + 12;
constexpr UINT kWmLibraryGone = WM_APP + 13;
constexpr UINT kWmOpenPicturesSearch = WM_APP + 14;  // after the empty library's balloon was clicked
constexpr UINT kWmPrepared = WM_APP + 15;            // the next change's wallpaper was composed ahead
constexpr UINT kWmPerformArguments = WM_APP + 16;    // switches given on a command line
constexpr UINT kWmWatchArrived = WM_APP + 17;        // the folder watch has an outcome for the library
constexpr UINT kWmLibraryLoaded = WM_APP + 18;       // the library read at the start is ready
// While the library window has a dialog up, what the watch found waits and is tried again.
constexpr UINT kWatchRetryMs = 2000;
// How long the program is to be idle after a change before the next one is composed.
constexpr UINT kPrepareDelayMs = 2000;
// How long files to add wait for more: Explorer starts its verb once for each selected file.
constexpr UINT kGatherAddsMs = 1500;
// How long the end of the session waits for an update check still running.
constexpr UINT kUpdateCheckGraceMs = 2000;
constexpr const wchar_t* kDeletingReason = L"Moving deleted backgrounds to the Recycle Bin";

}  // namespace tap::mainform
