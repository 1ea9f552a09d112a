// Rows made ahead on a thread of their own, kept in a ring until the reader has taken
// them: the decoder's work and the caller's (laying the rows out) then overlap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tap {

class RowRing {
 public:
  // make(y, into) writes row y (rowBytes bytes) and is called for y = 0, 1, ... on the
  // ring's thread, which it starts; false ends the making (damage): no later row is made.
  RowRing(int height, size_t rowBytes, std::function<bool(int, uint8_t*)> make);
  // Stops the making at its next row and waits for it.
  ~RowRing();
  RowRing(const RowRing&) = delete;
  RowRing& operator=(const RowRing&) = delete;

  // Row y, asked for in order from 0, once it is made; nothing when the making ended
  // before it. The row stays valid until the next call, which gives its slot back.
  const uint8_t* Take(int y);

 private:
  void Make();
  uint8_t* Slot(int y) { return slots_.get() + static_cast<size_t>(y % kRows) * rowBytes_; }

  // Each side waits for a batch (the reader for rows up to want_, the maker for slots up
  // to room_), so that a thread is woken every few rows rather than every row.
  static constexpr int kRows = 32, kBatch = 8;
  const int height_;
  std::function<bool(int, uint8_t*)> make_;
  const size_t rowBytes_;
  // Left unset: a maker that fills only part of each row (a crop) touches only that part's
  // memory.
  std::unique_ptr<uint8_t[]> slots_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int made_ = 0, taken_ = 0;  // rows [taken_, made_) wait in the ring
  int want_ = 0, room_ = 0;
  bool readerWaits_ = false, makerWaits_ = false;
  bool failed_ = false, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace tap
