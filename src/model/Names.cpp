#include "model/Names.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tap {

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the well-formed UTF-8 character at text[at], 0 when there is none
// (overlong forms, surrogates and code points past U+10FFFF are not characters).
size_t CharLength(std::string_view text, size_t at, uint32_t* code = nullptr) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t lead = b(0);
  size_t n;
  uint32_t c, min;
  if (lead < 0x80) {
    n = 1, c = lead, min = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (b(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (code) *code = c;
  return n;
}

class Western : public ICodePage {
 public:
  std::string ToUtf8(std::string_view ansi) const override {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 2);
    for (char ch : ansi) AppendUtf8(out, Code(static_cast<uint8_t>(ch)));
    return out;
  }
  std::optional<std::string> FromUtf8(std::string_view utf8) const override {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
      uint32_t c;
      const size_t n = CharLength(utf8, at, &c);
      if (n == 0) return std::nullopt;
      at += n;
      const std::optional<uint8_t> byte = Byte(c);
      if (!byte) return std::nullopt;
      out += static_cast<char>(*byte);
    }
    return out;
  }

 private:
  // 0x80-0x9F; the five bytes the code page leaves undefined stand for the C1 controls of
  // the same number, as the system converts them.
  static constexpr std::array<uint16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  static uint32_t Code(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }
  static std::optional<uint8_t> Byte(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
      if (kHigh[i] == c) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
  }
};

const ICodePage* g_codePage = &WesternCodePage();

}  // namespace

const ICodePage& WesternCodePage() {
  static const Western page;
  return page;
}

const ICodePage& AnsiCodePage() { return *g_codePage; }
void SetAnsiCodePage(const ICodePage& page) { g_codePage = &page; }

// Eight bytes a step: a million names are looked at when the library is read or written.
bool IsAscii(std::string_view text) {
  uint64_t high = 0;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    high |= word;
  }
  for (; at < text.size(); ++at) high |= static_cast<uint8_t>(text[at]);
  return (high & 0x8080808080808080u) == 0;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharLength(text, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    size_t n = CharLength(text, end);
    if (n == 0) n = 1;  // a stray byte counts as one character
    if (end + n > maxBytes) break;
    end += n;
  }
  return text.substr(0, end);
}

std::string NameFromStored(std::string_view stored) {
  if (IsAscii(stored)) return std::string(stored);
  if (stored.starts_with(kUtf8Marker)) {
    const std::string_view rest = stored.substr(kUtf8Marker.size());
    if (IsUtf8(rest)) return std::string(rest);
  }
  return AnsiCodePage().ToUtf8(stored);
}

std::string StoredName(std::string_view name) {
  if (IsAscii(name)) return std::string(name);
  // A name in the code page that begins with the marker's bytes would read back as
  // another name, so it takes the UTF-8 form too.
  if (std::optional<std::string> ansi = AnsiCodePage().FromUtf8(name); ansi && !ansi->starts_with(kUtf8Marker))
    return *std::move(ansi);
  return std::string(kUtf8Marker) + std::string(name);
}

}  // namespace tap
