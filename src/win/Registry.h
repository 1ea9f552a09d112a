// Reading and writing string values under a registry key.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tap::win {

// Creates the key when it is missing. False on any failure.
bool RegWriteString(HKEY root, const char* key, const char* name, const std::string& value);
bool RegDeleteValueOf(HKEY root, const char* key, const char* name);
std::optional<std::string> RegReadString(HKEY root, const char* key, const char* name);

}  // namespace tap::win
