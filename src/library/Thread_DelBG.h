// TThdDelBG: moves deleted backgrounds' files to the Recycle Bin on threads of its own.
// Each move holds its own copy of the file list and touches nothing shared. The owner waits
// for the moves before the program ends, or the files would stay on disk, out of the library.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tap {

class TThdDelBG {
 public:
  TThdDelBG() = default;
  TThdDelBG(const TThdDelBG&) = delete;
  TThdDelBG& operator=(const TThdDelBG&) = delete;
  ~TThdDelBG() { Wait(); }

  // files: each full name followed by a NUL, then one more NUL. Starts at once.
  void Start(std::string files);
  // Whether a move started here has not finished yet.
  bool Busy() const;
  // Returns when every move started here has finished.
  void Wait();

 private:
  struct Move {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Move> moves_;
};

}  // namespace tap
