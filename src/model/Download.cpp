/*
 * Accepts a web address by its scheme, the first character of its host and a scan of its bytes,
 * without parsing the rest.
 */
#include "model/Download.h"

#include "model/Text.h"

namespace tap {

bool IsWebAddress(const std::string& address) {
  const std::string lower = LowerAscii(address);
  size_t host = 0;
  if (lower.rfind("http://", 0) == 0)
    host = 7;
  else if (lower.rfind("https://", 0) == 0)
    host = 8;
  else
    return false;
  if (host >= address.size() || address[host] == '/' || address[host] == '\\') return false;
  for (unsigned char c : address)
    if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c >= 0x7F) return false;
  return true;
}

}  // namespace tap
