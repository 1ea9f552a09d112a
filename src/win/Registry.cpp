#include "win/Registry.h"

namespace tap::win {

bool RegWriteString(HKEY root, const char* key, const char* name, const std::string& value) {
  HKEY k;
  if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS) return false;
  const LONG r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

bool RegDeleteValueOf(HKEY root, const char* key, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
  const LONG r = RegDeleteValueA(k, name);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

std::optional<std::string> RegReadString(HKEY root, const char* key, const char* name) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::string> out;
  if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string s(size, '\0');
    if (RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(s.data()), &size) == ERROR_SUCCESS) {
      s.resize(size);
      while (!s.empty() && s.back() == '\0') s.pop_back();
      out = s;
    }
  }
  RegCloseKey(k);
  return out;
}

}  // namespace tap::win
