// The picture-open dialog ("Select a Background File...") with the picture filter.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <optional>
#include <string>
#include <vector>

namespace tap::win {

// The filter as the program writes it: pairs of a name and its patterns, "|" between.
extern const char* const kPictureFilter;
extern const char* const kOpenPictureTitle;
extern const char* const kOpenPicturesTitle;  // several at once

// Asks for existing picture files; nothing when the user cancelled. With multiSelect the
// user may pick several in one folder. A name the ANSI code page cannot hold is given by
// its short (8.3) form, which the ANSI calls open; when the volume has none, the file is
// left out and its name (as near as the code page comes) goes into refused.
std::vector<std::string> OpenPictureFiles(HWND owner, bool multiSelect, std::vector<std::string>* refused = nullptr);

// The name by which the ANSI calls open a file: itself when the code page holds it, else
// its short (8.3) form; nothing when neither serves.
std::optional<std::string> AnsiPathOf(const std::wstring& name);
// The user's Pictures folder, as the ANSI calls open it; empty when the system has none.
std::string PicturesFolder();

// Lets a test answer the dialog: called instead of it, it returns the chosen files.
using OpenPictureHook = std::function<std::vector<std::string>(bool multiSelect)>;
void SetOpenPictureHook(OpenPictureHook hook);

}  // namespace tap::win
