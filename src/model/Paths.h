// Windows paths as the program holds them (backslashes, drive letters).
#pragma once

#include <string>

namespace tap {

// The folder with one trailing backslash (an empty path stays empty).
std::string IncludeBackslash(const std::string& path);

}  // namespace tap
