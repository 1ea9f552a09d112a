/*
 * Each function opens the key with just the right it needs, does its work on one value and closes
 * the key again before it returns. Text is converted between the program's strings and the
 * registry's wide ones on the way. Failures come back as false or an empty optional, without the
 * reason.
 */
#include "win/Registry.h"

#include "win/Win32Util.h"

namespace tap::win {

bool RegWriteString(HKEY root, const char* key, const char* name, const std::string& value) {
  HKEY k;
  if (RegCreateKeyExW(root, ToWide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring wide = ToWide(value);
  // The size is in bytes and counts the terminating null: "abc" is stored as (3 + 1) * 2 = 8.
  const LONG r = RegSetValueExW(k, ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

// False also when the key or the value was not there to delete.
bool RegDeleteValueOf(HKEY root, const char* key, const char* name) {
  HKEY k;
  if (RegOpenKeyExW(root, ToWide(key).c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
  const LONG r = RegDeleteValueW(k, ToWide(name).c_str());
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

std::optional<std::string> RegReadString(HKEY root, const char* key, const char* name) {
  HKEY k;
  if (RegOpenKeyExW(root, ToWide(key).c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return std::nullopt;
  const std::wstring value = ToWide(name);
  DWORD type = 0, size = 0;
  std::optional<std::string> out;
  // The first query tells only type and size; other types than text give no result. REG_EXPAND_SZ
  // text is returned with its variables unexpanded.
  if (RegQueryValueExW(k, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::wstring s(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(s.size() * sizeof(wchar_t));
    if (RegQueryValueExW(k, value.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(s.data()), &got) ==
        ERROR_SUCCESS) {
      // Stored text may or may not end in nulls, so they are stripped: 8 bytes become 4
      // characters, then "abc".
      s.resize(got / sizeof(wchar_t));
      while (!s.empty() && s.back() == L'\0') s.pop_back();
      out = FromWide(s);
    }
  }
  RegCloseKey(k);
  return out;
}

}  // namespace tap::win
