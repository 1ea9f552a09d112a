#include "model/Paths.h"

namespace tap {

std::string IncludeBackslash(const std::string& path) {
  return (!path.empty() && path.back() != '\\') ? path + '\\' : path;
}

}  // namespace tap
