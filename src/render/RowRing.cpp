/*
 * Makes rows ahead on a thread of its own and hands them to a reader in rising order through a
 * ring of kRows slots. Taking a row frees the slots of those before it, so a returned pointer
 * holds only until a later row is taken. Both sides sleep on one condition variable and are woken
 * in batches.
 */
#include "render/RowRing.h"

#include <algorithm>
#include <utility>

namespace tap {

RowRing::RowRing(int height, size_t rowBytes, std::function<bool(int, uint8_t*)> make)
    : height_(height), make_(std::move(make)), rowBytes_(rowBytes), slots_(new uint8_t[kRows * rowBytes]) {
  thread_ = std::thread([this] { Make(); });
}

RowRing::~RowRing() {
  {
    // Without the lock, the maker could test stop_, miss the wake-up and then sleep on while join
    // waits.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

const uint8_t* RowRing::Take(int y) {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_ = y;  // the rows before are done with: their slots are free
  if (makerWaits_ && taken_ >= room_) wake_.notify_all();
  if (made_ <= y && !failed_) {
    // Capped at height_, which made_ never passes; otherwise the last rows would be waited for
    // forever.
    want_ = std::min(y + kBatch, height_);
    readerWaits_ = true;
    wake_.wait(lock, [&] { return made_ >= want_ || failed_; });
    readerWaits_ = false;
  }
  return made_ > y ? Slot(y) : nullptr;
}

void RowRing::Make() {
  for (int y = 0; y < height_; ++y) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (y - taken_ >= kRows) {  // the ring is full: wait for a batch of slots
        // Blocked at y = taken_ + kRows, this gives taken_ + 1 + kBatch: the reader moves on that
        // many rows before the maker wakes.
        room_ = y - kRows + 1 + kBatch;
        makerWaits_ = true;
        wake_.wait(lock, [&] { return stop_ || taken_ >= room_; });
        makerWaits_ = false;
      }
      if (stop_) return;
    }
    // Made outside the lock, so the reader can take finished rows meanwhile.
    const bool made = make_(y, Slot(y));
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (made)
        made_ = y + 1;
      else
        failed_ = true;
      wake = readerWaits_ && (!made || made_ >= want_);
    }
    if (wake) wake_.notify_all();
    if (!made) return;
  }
}

}  // namespace tap
