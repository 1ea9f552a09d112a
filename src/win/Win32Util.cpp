#include "win/Win32Util.h"

#include <algorithm>

#include "model/DateUtil.h"

namespace tap::win {

std::string ErrorText(DWORD code) {
  char* buf = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
  std::string text = n && buf ? std::string(buf, n) : "Error " + std::to_string(code) + ".";
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string ModuleFileName() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> UserName() {
  char buf[256];
  DWORD size = 255;
  if (!GetUserNameA(buf, &size) || size == 0) return std::nullopt;
  return std::string(buf);  // size counts the terminating zero
}

TDateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  const double time = (st.wHour * 3600000.0 + st.wMinute * 60000.0 + st.wSecond * 1000.0 + st.wMilliseconds) / 86400000.0;
  return static_cast<double>(DateSerial(st.wYear, st.wMonth, st.wDay)) + time;
}

std::wstring ToWide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(std::max(n, 1)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w.data(), n);
  w.resize(w.size() - 1);
  return w;
}

std::optional<std::string> ToAnsi(const std::wstring& name) {
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out.data(), n, nullptr, &lossy);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string NearestAnsi(const std::wstring& name) {
  const int n = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(n, 1)), '\0');
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace tap::win
