#include "win/FileDialogs.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>

#include "win/Win32Util.h"

namespace tap::win {

const char* const kPictureFilter =
    "All background files|*.bmp;*.gif;*.jpeg;*.jpg;*.png|Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpeg, "
    "*.jpg)|*.jpeg;*.jpg|PNG (*.png)|*.png|";
const char* const kOpenPictureTitle = "Select a Background File...";
const char* const kOpenPicturesTitle = "Select One or More Background Files...";

namespace {
OpenPictureHook& Hook() {
  static OpenPictureHook hook;
  return hook;
}
}  // namespace

void SetOpenPictureHook(OpenPictureHook hook) { Hook() = std::move(hook); }

std::optional<std::string> AnsiPathOf(const std::wstring& name) {
  if (auto ansi = ToAnsi(name)) return ansi;
  std::vector<wchar_t> shortName(32768, L'\0');
  const DWORD n = GetShortPathNameW(name.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
  if (n == 0 || n >= shortName.size()) return std::nullopt;
  return ToAnsi(std::wstring(shortName.data(), n));
}

std::string PicturesFolder() {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path)) && path)
    out = AnsiPathOf(path).value_or(std::string());
  CoTaskMemFree(path);
  return out;
}

std::vector<std::string> OpenPictureFiles(HWND owner, bool multiSelect, std::vector<std::string>* refused) {
  if (Hook()) return Hook()(multiSelect);
  // The dialog takes the filter with NUL between its parts and two at its end.
  std::wstring filter;
  for (const char* c = kPictureFilter; *c; ++c) filter.push_back(*c == '|' ? L'\0' : static_cast<wchar_t>(*c));
  filter.push_back(L'\0');
  std::wstring title;
  for (const char* c = multiSelect ? kOpenPicturesTitle : kOpenPictureTitle; *c; ++c) title.push_back(static_cast<wchar_t>(*c));
  std::vector<wchar_t> buffer(multiSelect ? 1 << 16 : MAX_PATH * 2, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING |
              (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameW(&ofn)) return {};
  // One file: its full name. Several: the folder, then each name, NUL between them.
  std::vector<std::wstring> parts;
  for (const wchar_t* p = buffer.data(); *p; p += parts.back().size() + 1) parts.emplace_back(p);
  std::vector<std::wstring> chosen;
  if (parts.size() <= 1) {
    chosen = parts;
  } else {
    std::wstring folder = parts[0];
    if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
    for (size_t i = 1; i < parts.size(); ++i) chosen.push_back(folder + parts[i]);
  }
  std::vector<std::string> files;
  for (const std::wstring& name : chosen) {
    if (auto ansi = AnsiPathOf(name))
      files.push_back(*ansi);
    else if (refused)
      refused->push_back(NearestAnsi(name));
  }
  return files;
}

}  // namespace tap::win
