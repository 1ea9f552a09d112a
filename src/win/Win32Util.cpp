/*
 * Bridges the program's UTF-8 text and the UTF-16 of the Win32 calls, with small queries about the
 * system on top. ToWide and FromWide do the conversion, and window texts, error messages, paths
 * and the ANSI code page go through them. Text turns wide just before a call and back right after
 * it. Where a length is not known beforehand, a first call usually measures it and a second fills
 * the buffer.
 */
#include "win/Win32Util.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "model/DateUtil.h"

namespace tap::win {

std::string ErrorText(DWORD code) {
  // The system's words for it ("not enough space") leave the cause for the user to guess.
  if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return "The disk is full.";
  wchar_t* buf = nullptr;
  // The system allocates the buffer, so the address of buf is passed in place of a buffer and
  // LocalFree has to release it. Inserts are ignored because there are no arguments for a
  // message's %1.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text = n && buf ? FromWide(std::wstring_view(buf, n)) : "Error " + std::to_string(code) + ".";
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A buffer that is too small returns its own size, so only a smaller n proves the path whole.
    // Otherwise the size doubles, from 260 to 520 and on.
    if (n < path.size()) {
      path.resize(n);
      return FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> UserName() {
  wchar_t buf[257];
  DWORD size = 257;
  // A size of 1 is the terminating zero alone, an empty name, and gives no value.
  if (!GetUserNameW(buf, &size) || size <= 1) return std::nullopt;
  return FromWide(buf);  // size counts the terminating zero
}

TDateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  // The time of day as a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75, added to the
  // whole day number.
  const double time =
      (st.wHour * 3600000.0 + st.wMinute * 60000.0 + st.wSecond * 1000.0 + st.wMilliseconds) / 86400000.0;
  return static_cast<double>(DateSerial(st.wYear, st.wMonth, st.wDay)) + time;
}

std::wstring ToWide(std::string_view text) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
  return w;
}

std::string FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// A path of 247 characters (MAX_PATH is 260, less 12 is 248) comes back unchanged; from 248 on it
// gets the prefix. When the full path cannot be found, the plain form is returned and the caller's
// own call reports the error.
std::wstring LongPath(std::string_view path) {
  std::wstring w = ToWide(path);
  // Short names keep the plain form, which every call and every version takes. Longer ones
  // are made whole ("\\?\" turns off the system's own clean-up of ".." and "/").
  if (w.size() < MAX_PATH - 12 || w.starts_with(L"\\\\?\\")) return w;
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  // The measuring call counts the terminating zero, the filling call does not, so the resize drops
  // it.
  full.resize(GetFullPathNameW(w.c_str(), n, full.data(), nullptr));
  // A share needs its own form: \\server\share\x becomes \\?\UNC\server\share\x, while C:\x
  // becomes \\?\C:\x.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {
// Through the system's own conversion, with the exactness checked by a round trip (a
// best-fit character or a default one would otherwise pass for the name).
class SystemAnsi : public ICodePage {
 public:
  std::string ToUtf8(std::string_view ansi) const override {
    if (utf8_) return std::string(ansi);
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
    return FromWide(w);
  }
  std::optional<std::string> FromUtf8(std::string_view utf8) const override {
    // With UTF-8 as the system's code page, the names are their own ANSI form.
    if (utf8_) return std::string(utf8);
    const std::wstring w = ToWide(utf8);
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        &lossy);
    // Bytes that do not lead back to the same UTF-8 would name another file, so the answer is no
    // value.
    if (lossy || ToUtf8(out) != utf8) return std::nullopt;
    return out;
  }

 private:
  // Besides saving work, the shortcut is needed: for UTF-8 the system call does not accept the
  // lossy flag that FromUtf8 asks for.
  bool utf8_ = GetACP() == CP_UTF8;
};
}  // namespace

const ICodePage& SystemCodePage() {
  static const SystemAnsi page;
  return page;
}

std::string WindowText(HWND hwnd) {
  // One more than the length, as GetWindowTextW also writes a terminating zero; its result leaves
  // that out and trims the string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void SetWindowTextUtf8(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, ToWide(text).c_str()); }
std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }
void SetItemText(HWND dialog, int id, std::string_view text) { SetDlgItemTextW(dialog, id, ToWide(text).c_str()); }

int MessageBoxUtf8(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  return MessageBoxW(owner, ToWide(text).c_str(), ToWide(caption).c_str(), type);
}

bool UserNotDisturbed() {
  QUERY_USER_NOTIFICATION_STATE state{};
  // When the state cannot be read, the answer is false, as for the states not listed below.
  if (FAILED(SHQueryUserNotificationState(&state))) return false;
  return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE;
}

bool BatterySaverOn() {
  SYSTEM_POWER_STATUS status{};
  // The byte the headers call Reserved1 is SystemStatusFlag since Windows 10.
  return GetSystemPowerStatus(&status) && (status.Reserved1 & SYSTEM_STATUS_FLAG_POWER_SAVING_ON) != 0;
}

std::string ShortTimeText(TDateTime time) {
  const double dayPart = time - std::floor(time);
  // Rounds to the nearest minute: 23:59:40 is about 1439.67, rounds to 1440, and the remainder
  // turns it into 0:00 instead of an invalid hour 24.
  const int minutes = static_cast<int>(std::lround(dayPart * 24 * 60)) % (24 * 60);
  SYSTEMTIME st{};
  st.wHour = static_cast<WORD>(minutes / 60);
  st.wMinute = static_cast<WORD>(minutes % 60);
  wchar_t text[64];
  if (!GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, text, 64)) return {};
  return FromWide(text);
}

}  // namespace tap::win
