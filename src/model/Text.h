// Small text helpers shared by the core: ASCII-only case handling (texts are UTF-8 and
// only ASCII letters fold, as they always did), printf-style formatting and rounding.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace tap {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
// Orders texts ignoring ASCII letter case; a negative, zero or positive result.
int CompareTextAscii(std::string_view a, std::string_view b);

// Without the blanks and control characters at either end.
std::string_view TrimBlanks(std::string_view s);

std::string Format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string FormatV(const char* fmt, va_list args);

std::string IntToStr(int64_t n);
// n / d (d > 0) rounded to the nearest whole number, halves to the even neighbour.
int64_t DivRoundHalfEven(int64_t n, int64_t d);
// Round half to even, as Delphi's Round does.
int64_t RoundHalfEven(long double x);

// Parses a whole text as a 32-bit signed integer the way hand-made files are read on the
// platform: leading blanks, an optional sign, then decimal digits, or hexadecimal ones
// after "$" or "0x" (read as the 32-bit pattern, "$FFFFFFFF" is -1); no trailing blanks.
// False for anything else, the empty text included.
bool TryParseInt32(std::string_view s, int32_t& out);

}  // namespace tap
