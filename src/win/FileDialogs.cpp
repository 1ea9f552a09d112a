#include "win/FileDialogs.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <optional>

#include "model/PictureFormats.h"
#include "win/Win32Util.h"

namespace tap::win {

const char* const kOpenPictureTitle = "Select a Background File...";
const char* const kOpenPicturesTitle = "Select One or More Background Files...";

namespace {
OpenPictureHook& Hook() {
  static OpenPictureHook hook;
  return hook;
}
}  // namespace

void SetOpenPictureHook(OpenPictureHook hook) { Hook() = std::move(hook); }

namespace {
std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) out = FromWide(path);
  CoTaskMemFree(path);
  return out;
}
}  // namespace

std::string PicturesFolder() { return KnownFolder(FOLDERID_Pictures); }

std::optional<std::string> BrowseForFolder(HWND owner, const char* title) {
  const std::wstring wideTitle = ToWide(title);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.lpszTitle = wideTitle.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);  // no "drive not ready" boxes
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  SetErrorMode(oldMode);
  if (!pidl) return std::nullopt;
  // A folder deeper than MAX_PATH has a name the older call cannot give.
  std::wstring path(32768, L'\0');
  std::optional<std::string> chosen;
  if (SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
    chosen = FromWide(path.c_str());
  CoTaskMemFree(pidl);
  return chosen;
}
std::string RoamingAppDataFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

namespace {

// Releases a COM interface when it goes.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// The system's item dialog, with its thumbnails and preview pane (Windows Vista and
// later): the chosen files, empty when cancelled, nothing when the dialog is not there.
std::optional<std::vector<std::wstring>> AskWithItemDialog(HWND owner, bool multiSelect) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog.p))) ||
      !dialog.p)
    return std::nullopt;
  // The filter's pairs of a name and its patterns.
  std::vector<std::wstring> parts;
  std::wstring part;
  for (const char c : PictureFilter()) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(static_cast<wchar_t>(c));
    }
  }
  std::vector<COMDLG_FILTERSPEC> types;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) types.push_back({parts[i].c_str(), parts[i + 1].c_str()});
  dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  dialog->SetFileTypeIndex(1);
  dialog->SetTitle(ToWide(multiSelect ? kOpenPicturesTitle : kOpenPictureTitle).c_str());
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM | FOS_FORCEPREVIEWPANEON |
                     (multiSelect ? FILEOPENDIALOGOPTIONS{FOS_ALLOWMULTISELECT} : FILEOPENDIALOGOPTIONS{0}));
  // The Pictures folder until the user has chosen in a folder; the dialog itself then
  // starts in the last one.
  PIDLIST_ABSOLUTE pictures = nullptr;
  if (SUCCEEDED(SHGetKnownFolderIDList(FOLDERID_Pictures, 0, nullptr, &pictures)) && pictures) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromIDList(pictures, IID_IShellItem, reinterpret_cast<void**>(&folder.p))) && folder.p)
      dialog->SetDefaultFolder(folder.p);
    CoTaskMemFree(pictures);
  }
  const HRESULT shown = dialog->Show(owner);
  std::vector<std::wstring> chosen;
  if (FAILED(shown)) return chosen;  // cancelled, or the dialog failed: nothing chosen
  ComPtr<IShellItemArray> items;
  if (FAILED(dialog->GetResults(&items.p)) || !items.p) return chosen;
  DWORD count = 0;
  items->GetCount(&count);
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IShellItem> item;
    PWSTR path = nullptr;
    if (SUCCEEDED(items->GetItemAt(i, &item.p)) && item.p &&
        SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path)
      chosen.emplace_back(path);
    CoTaskMemFree(path);
  }
  return chosen;
}

// The dialog of older systems.
std::vector<std::wstring> AskWithOpenFileName(HWND owner, bool multiSelect) {
  // The dialog takes the filter with NUL between its parts and two at its end.
  std::wstring filter;
  for (const char c : PictureFilter()) filter.push_back(c == '|' ? L'\0' : static_cast<wchar_t>(c));
  filter.push_back(L'\0');
  const std::wstring title = ToWide(multiSelect ? kOpenPicturesTitle : kOpenPictureTitle);
  std::vector<wchar_t> buffer(multiSelect ? 1 << 16 : MAX_PATH * 2, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.c_str();
  // The same first folder each time: Windows then starts in the last one used instead.
  PWSTR pictures = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures))) pictures = nullptr;
  ofn.lpstrInitialDir = pictures;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING |
              (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  const BOOL ok = GetOpenFileNameW(&ofn);
  CoTaskMemFree(pictures);
  if (!ok) return {};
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
  return chosen;
}

}  // namespace

std::vector<std::string> OpenPictureFiles(HWND owner, bool multiSelect) {
  if (Hook()) return Hook()(multiSelect);
  std::vector<std::wstring> chosen;
  if (auto fromItemDialog = AskWithItemDialog(owner, multiSelect))
    chosen = std::move(*fromItemDialog);
  else
    chosen = AskWithOpenFileName(owner, multiSelect);
  std::vector<std::string> files;
  for (const std::wstring& name : chosen) files.push_back(FromWide(name));
  return files;
}

}  // namespace tap::win
