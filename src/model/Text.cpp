/*
 * Folds, compares, trims, formats and parses text, and rounds numbers to whole ones. The functions
 * keep no state between calls; comparisons fold through the one-character LowerAscii, and Format
 * hands its arguments to FormatV, which does the work.
 */
#include "model/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tap {

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Bytes compare as unsigned, so UTF-8 bytes sort after ASCII whether char is signed or not; a text
// that begins another comes first.
int CompareTextAscii(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

// vsnprintf uses up its va_list, so the first try runs on a copy and args stays fresh for a
// second. Up to 255 characters fit small beside the terminator.
std::string FormatV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, args);
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string r = FormatV(fmt, args);
  va_end(args);
  return r;
}

std::string IntToStr(int64_t n) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

// Division truncates toward zero, so a negative remainder is first moved to the floor: -7 / 2
// gives q -4 and r 1, a tie that stays at the even -4.
int64_t DivRoundHalfEven(int64_t n, int64_t d) {
  int64_t q = n / d, r = n % d;
  if (r < 0) {  // floor division
    --q;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1))) ++q;
  return q;
}

// x must lie within the range of int64_t, as the cast has no defined result beyond it.
int64_t RoundHalfEven(long double x) {
  const long double f = std::floor(x);
  const long double diff = x - f;
  int64_t r = static_cast<int64_t>(f);
  if (diff > 0.5L || (diff == 0.5L && (r % 2 != 0))) ++r;
  return r;
}

bool TryParseInt32(std::string_view s, int32_t& out) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16, i += 1;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  const char* first = s.data() + i;
  const char* last = s.data() + s.size();
  // from_chars takes a minus of its own, so without this test "--5" would parse.
  if (first == last || *first == '+' || *first == '-') return false;
  int64_t v = 0;
  if (base == 16) {
    // Hexadecimal gives the 32-bit pattern: "$FFFFFFFF" is -1.
    uint32_t bits = 0;
    const auto res = std::from_chars(first, last, bits, 16);
    if (res.ec != std::errc() || res.ptr != last) return false;
    v = static_cast<int32_t>(bits);
  } else {
    const auto res = std::from_chars(first, last, v, 10);
    if (res.ec != std::errc() || res.ptr != last) return false;
  }
  // Done in 64 bits, so that 2147483648 can be held and negated to the lowest int32_t.
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace tap
