// Little-endian numbers in byte buffers, as the program's binary files hold them.
#pragma once

#include <cstdint>
#include <string>

namespace tap {

inline uint64_t GetLe(const void* at, int bytes) {
  const auto* p = static_cast<const uint8_t*>(at);
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

inline void PutLe(void* at, uint64_t v, int bytes) {
  auto* p = static_cast<uint8_t*>(at);
  for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

inline void AppendLe(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i, v >>= 8) s += static_cast<char>(v & 0xFF);
}

}  // namespace tap
