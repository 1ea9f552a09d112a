// Ranking a list's rows by a key, for sorting by a column: equal keys share a rank, a
// greater key has a greater rank. Internal to the library's logic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "library/RecordVisit.h"
#include "model/Definitions.h"
#include "model/UnsetVector.h"

namespace tap {

// Large lists split a sort's passes between two threads, where a second core exists.
constexpr size_t kTwoThreadsFrom = 200000;
inline bool TwoThreadsFor(size_t rows) { return rows >= kTwoThreadsFrom && std::thread::hardware_concurrency() > 1; }

// Runs work(0) and work(1), on two threads where two is set and a second thread can be
// had (else one after the other here); both are done when it returns. work must not throw
// and must not allocate.
template <class Work>
void OnTwoThreads(bool two, Work work) {
  std::thread other;
  if (two) {
    try {
      other = std::thread([&work] { work(1); });
    } catch (const std::system_error&) {
      // no thread to be had: both parts here
    }
  }
  work(0);
  if (other.joinable())
    other.join();
  else
    work(1);
}

// Runs work(from, to) on the halves [0, n / 2) and [n / 2, n), on two threads for a large
// n (as OnTwoThreads).
template <class Work>
void InHalves(size_t n, Work work) {
  OnTwoThreads(TwoThreadsFor(n), [&work, n](int h) { h == 0 ? work(size_t{0}, n / 2) : work(n / 2, n); });
}

// A sort's working memory, kept between sorts: sorting a million rows works in tens of
// megabytes, and memory fresh from the system on every sort cost as much as the sorting.
struct SortScratch {
  UnsetVector<int> Rank;              // each row's rank: what a ranking gives
  UnsetVector<uint64_t> Keys, Spare;  // integer keys; a radix pass's other half
  struct TextEntry {
    uint64_t Hi;  // 12 bytes of the text, read as big-endian numbers
    uint32_t Lo;
    uint32_t Row;
  };
  UnsetVector<TextEntry> Entries;            // the texts' heads
  std::vector<TextEntry> SpareEntries;       // a bucket's other half
  std::vector<TextEntry> OtherSpareEntries;  // the same for the buckets a second thread sorts
  std::vector<uint32_t> Table, Fill;         // counting tables
  UnsetVector<uint32_t> Bucket;              // the rows by rank
  std::vector<uint32_t> SpareRows;           // a bucket's other half
  std::vector<int> Order;                    // a sort's result
};

// Each row's key, gathered side by side: comparing keys where the records lie, spread
// over the heap, would cost a cache miss a comparison. A large list's halves are gathered
// on two threads.
template <class Key, class T>
void GatherKeys(const TBGList& list, Key key, UnsetVector<T>& out) {
  out.resize(static_cast<size_t>(list.Count()));
  T* const keys = out.data();
  InHalves(out.size(), [&](size_t from, size_t to) {
    size_t row = from;
    VisitRecords(list, static_cast<int>(from), static_cast<int>(to),
                 [&](const TBGItem& item) { keys[row++] = key(item); });
  });
}

// Ranks of keys that all lie in [lo, lo + span] into s.Rank, counted in a table of the
// range (s.Table): for keys in a range not much wider than the rows.
template <class K>
void TableRanks(const UnsetVector<K>& keys, uint64_t lo, uint64_t span, SortScratch& s) {
  s.Table.assign(static_cast<size_t>(span) + 1, 0);
  for (K k : keys) s.Table[static_cast<size_t>(k - lo)] = 1;
  uint32_t r = 0;
  for (uint32_t& t : s.Table) {
    const uint32_t present = t;
    t = r;
    r += present;
  }
  s.Rank.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) s.Rank[i] = static_cast<int>(s.Table[static_cast<size_t>(keys[i] - lo)]);
}

// Sorts row numbers a byte at a time through spare, passing over the bytes all of them
// share: short lists in no order cost no mispredicted comparisons.
void SortRows(uint32_t* first, uint32_t* last, std::vector<uint32_t>& spare);
// Ranks of the integer keys in s.Keys (unsigned; any mapping that keeps the keys' order)
// into s.Rank: counted in a table when they span a small range, else radix sorted.
void IntegerRanks(SortScratch& s);
// Ranks of a text of each record (or of the texts given) into s.Rank, ordered by their
// bytes as unsigned values (a proper prefix first). Of records' texts no two of which are
// equal, the rows in that order instead: s.Rank empty, s.Order holding them.
void TextRanks(const TBGList& list, std::string_view (*key)(const TBGItem&), SortScratch& s);
void TextRanks(const std::vector<std::string>& texts, SortScratch& s);
// The same for a text of each record of which there are only a few different ones
// (types): each different text is ranked once.
void FewTextRanks(const TBGList& list, std::string_view (*key)(const TBGItem&), SortScratch& s);

}  // namespace tap
