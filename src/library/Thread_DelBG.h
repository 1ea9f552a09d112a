// TThdDelBG: moves deleted backgrounds' files to the Recycle Bin on a thread of its own.
// It holds its own copy of the file list and touches nothing shared; nobody waits for it.
#pragma once

#include <string>

namespace tap {

class TThdDelBG {
 public:
  // files: each full name followed by a NUL, then one more NUL. Starts at once.
  static void Start(std::string files);
};

}  // namespace tap
