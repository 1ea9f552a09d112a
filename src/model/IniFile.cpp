/*
 * Parses the whole text once, in the constructor, into a flat map and answers later reads from it.
 * ReadBool builds on ReadInteger, which takes its text from ReadString, so quote removal applies
 * to all three. Values keep their stored bytes until ReadString converts them.
 */
#include "model/IniFile.h"

#include "model/Names.h"
#include "model/Text.h"

namespace tap {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

IniFile::IniFile(std::string_view text) {
  std::string section;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // With CR LF endings the LF yields an extra empty line, dropped here.
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = LowerAscii(Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Splitting at the first '=' keeps later ones in the value: "a=b=c" stores "b=c" under "a".
    // emplace leaves an existing entry alone, where an assignment would let a later duplicate win.
    // The '\n' joining section and key cannot occur in either, since lines are split at it.
    values_.emplace(section + '\n' + LowerAscii(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
  }
}

const std::string* IniFile::Find(const std::string& section, const std::string& key) const {
  const auto it = values_.find(LowerAscii(section) + '\n' + LowerAscii(key));
  return it == values_.end() ? nullptr : &it->second;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const std::string* v = Find(section, key);
  if (!v) return def;
  // A value in matching quotes is read without them (Font="Segoe UI"), as Windows does.
  // The files are written in the code page, as Windows' own reader takes them.
  if (v->size() >= 2 && (v->front() == '"' || v->front() == '\'') && v->back() == v->front())
    return NameFromStored(std::string_view(*v).substr(1, v->size() - 2));
  return NameFromStored(*v);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  int32_t n;
  // Find comes first so that a missing key gives def without parsing the empty fallback text.
  return Find(section, key) && TryParseInt32(ReadString(section, key, ""), n) ? n : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

}  // namespace tap
