// The picture-open dialog ("Select a Background File...") with the picture filter.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tap::win {

extern const char* const kOpenPictureTitle;
extern const char* const kOpenPicturesTitle;  // several at once

// Asks for existing picture files; nothing when the user cancelled. With multiSelect the
// user may pick several in one folder.
std::vector<std::string> OpenPictureFiles(HWND owner, bool multiSelect);

// Asks for a folder (the shell's folder picker); nothing when the user cancelled.
std::optional<std::string> BrowseForFolder(HWND owner, const char* title);

// The user's Pictures folder; empty when the system has none.
std::string PicturesFolder();
// The user's roaming application data folder (%APPDATA%); empty when the system does not tell.
std::string RoamingAppDataFolder();

// Lets a test answer the dialog: called instead of it, it returns the chosen files.
using OpenPictureHook = std::function<std::vector<std::string>(bool multiSelect)>;
void SetOpenPictureHook(OpenPictureHook hook);

}  // namespace tap::win
