// A Windows initialisation file read into memory: "[Section]" lines and "Key=Value" lines,
// names compared ignoring ASCII case, the first occurrence winning.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tap {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view text);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // A value that is not a decimal integer gives the default.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  // An integer: 0 false, anything else true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

 private:
  const std::string* Find(const std::string& section, const std::string& key) const;
  std::map<std::string, std::string> values_;  // "section\nkey", lower-cased
};

}  // namespace tap
