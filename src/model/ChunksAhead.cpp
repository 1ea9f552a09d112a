#include "model/ChunksAhead.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tap {

namespace {

// Three places for pieces: the one the caller is writing, and two made ahead.
struct Ahead {
  std::mutex mutex;
  std::condition_variable changed;
  std::string slots[3];
  uint64_t made = 0, taken = 0;  // pieces made and handed on so far
  bool done = false, stop = false;
  std::exception_ptr error;
  std::thread worker;

  ~Ahead() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
  }

  void Make(const ChunkSource& source) {
    try {
      for (std::string_view piece = source(); !piece.empty(); piece = source()) {
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [this] { return made - taken < 2 || stop; });
          if (stop) return;
        }
        // This place is the worker's alone until the count below says it is made.
        slots[made % 3].assign(piece);
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++made;
        }
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    changed.notify_all();
  }

  std::string_view Take() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return made > taken || done; });
    if (made == taken) {
      if (error) std::rethrow_exception(error);
      return {};
    }
    // The piece handed on before this one is written by now: its place is free again.
    const std::string& piece = slots[taken++ % 3];
    lock.unlock();
    changed.notify_all();
    return piece;
  }
};

}  // namespace

ChunkSource MadeAhead(ChunkSource source) {
  auto ahead = std::make_shared<Ahead>();
  ahead->worker = std::thread([state = ahead.get(), source = std::move(source)] { state->Make(source); });
  return [ahead] { return ahead->Take(); };
}

}  // namespace tap
