// Names as the program holds them (UTF-8) and as the record files store them: in the
// system's ANSI code page whenever it holds the name exactly, so every existing file and
// every reader of them sees the same bytes as ever, and otherwise as UTF-8 behind the
// marker EF BB BF, which no name in the code page is written with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tap {

// The system's ANSI code page.
class ICodePage {
 public:
  virtual ~ICodePage() = default;
  // The text of bytes in the code page, as UTF-8.
  virtual std::string ToUtf8(std::string_view ansi) const = 0;
  // The code page's bytes for a UTF-8 text, or nothing when it cannot hold every
  // character exactly.
  virtual std::optional<std::string> FromUtf8(std::string_view utf8) const = 0;
};

// Windows' Western code page (1252), the one in use until the program sets the system's.
const ICodePage& WesternCodePage();
const ICodePage& AnsiCodePage();
// Set once at start-up, before any record file is read or any worker runs.
void SetAnsiCodePage(const ICodePage& page);

inline constexpr std::string_view kUtf8Marker = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text);
bool IsUtf8(std::string_view text);
// The longest start of a UTF-8 text of at most maxBytes bytes that ends between characters.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// A name read from a record file, as UTF-8. A marked name that is not UTF-8 after the
// marker was written by something else in the code page, and is read so.
std::string NameFromStored(std::string_view stored);
// A UTF-8 name as a record file stores it.
std::string StoredName(std::string_view name);

}  // namespace tap
