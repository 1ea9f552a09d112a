#include "win/FileDialogs.h"

#include <commdlg.h>

#include "model/RecordFiles.h"

namespace tap::win {

const char* const kPictureFilter =
    "All background files|*.bmp;*.gif;*.jpeg;*.jpg;*.png|Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpeg, "
    "*.jpg)|*.jpeg;*.jpg|PNG (*.png)|*.png|";
const char* const kOpenPictureTitle = "Select a Background File...";

namespace {
OpenPictureHook& Hook() {
  static OpenPictureHook hook;
  return hook;
}
}  // namespace

void SetOpenPictureHook(OpenPictureHook hook) { Hook() = std::move(hook); }

std::vector<std::string> OpenPictureFiles(HWND owner, bool multiSelect) {
  if (Hook()) return Hook()(multiSelect);
  // The dialog takes the filter with NUL between its parts and two at its end.
  std::string filter = kPictureFilter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  filter.push_back('\0');
  std::vector<char> buffer(multiSelect ? 1 << 16 : MAX_PATH * 2, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = kOpenPictureTitle;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING |
              (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameA(&ofn)) return {};
  // One file: its full name. Several: the folder, then each name, NUL between them.
  std::vector<std::string> parts;
  for (const char* p = buffer.data(); *p; p += parts.back().size() + 1) parts.emplace_back(p);
  if (parts.size() <= 1) return parts;
  std::vector<std::string> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(IncludeBackslash(parts[0]) + parts[i]);
  return files;
}

}  // namespace tap::win
