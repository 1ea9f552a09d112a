#include "library/Ranks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>

namespace tap {

namespace {

// Ranks read off rows in key order: a row's rank grows wherever its key differs from the
// one before.
template <class Less>
void RanksFromOrder(const UnsetVector<uint32_t>& byKey, Less less, UnsetVector<int>& rank) {
  int r = 0;
  for (size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && less(byKey[k - 1], byKey[k])) ++r;
    rank[byKey[k]] = r;
  }
}

// Where each bin of n values starts once they are ordered by a digit of theirs (below
// bins): bin d is [start[d], start[d + 1]). start has room for bins + 1.
template <class T, class Digit>
void BinStarts(const T* values, size_t n, Digit digit, size_t bins, uint32_t* start) {
  std::fill(start, start + bins + 1, 0u);
  for (size_t k = 0; k < n; ++k) ++start[digit(values[k]) + 1];
  for (size_t d = 1; d <= bins; ++d) start[d] += start[d - 1];
}

// One pass of a radix sort: from's n values into to, ordered by a digit, stable.
template <class T, class Digit>
void CountingPass(const T* from, T* to, size_t n, Digit digit, size_t bins, uint32_t* start) {
  BinStarts(from, n, digit, bins, start);
  for (size_t k = 0; k < n; ++k) to[start[digit(from[k])]++] = from[k];
}

// Sorts values by their bits [from, to), stable, eleven bits a pass; the result ends in a.
void RadixSort(UnsetVector<uint64_t>& a, UnsetVector<uint64_t>& b, int from, int to) {
  constexpr int kBits = 11;
  constexpr size_t kDigits = size_t{1} << kBits;
  b.resize(a.size());
  for (int shift = from; shift < to; shift += kBits) {
    uint32_t start[kDigits + 1];
    CountingPass(
        a.data(), b.data(), a.size(), [shift](uint64_t v) { return (v >> shift) & (kDigits - 1); }, kDigits, start);
    a.swap(b);
  }
}

}  // namespace

void SortRows(uint32_t* first, uint32_t* last, std::vector<uint32_t>& spare) {
  const size_t n = static_cast<size_t>(last - first);
  if (n <= 32) {
    std::sort(first, last);
    return;
  }
  const auto [lowest, highest] = std::minmax_element(first, last);
  const uint32_t lo = *lowest, span = *highest - lo;
  if (span == 0) return;
  spare.resize(std::max(spare.size(), n));
  uint32_t start[257];
  // Few rows are spread over 256 bins by where they lie between the least and the
  // greatest, which leaves few in each: those are then put in order where they lie.
  if (n <= 1024) {
    const int shift = std::max(0, static_cast<int>(std::bit_width(span)) - 8);
    CountingPass(
        first, spare.data(), n, [lo, shift](uint32_t v) { return static_cast<size_t>((v - lo) >> shift); }, 256, start);
    std::copy(spare.data(), spare.data() + n, first);
    for (size_t b = 0, from = 0; b < 256; from = start[b++]) {
      uint32_t *bin = first + from, *end = first + start[b];
      if (end - bin > 16)
        SortRows(bin, end, spare);
      else
        for (uint32_t* v = bin + 1; v < end; ++v)
          for (uint32_t* w = v; w > bin && w[-1] > *w; --w) std::swap(w[-1], *w);
    }
    return;
  }
  // More are sorted a byte at a time, passing over the bytes all of them share.
  uint32_t differs = 0;
  for (const uint32_t* v = first; v != last; ++v) differs |= *v ^ lo;
  uint32_t *from = first, *to = spare.data();
  for (int shift = 0; shift < 32; shift += 8) {
    if ((differs >> shift & 0xFFu) == 0) continue;
    CountingPass(
        from, to, n, [shift](uint32_t v) { return static_cast<size_t>(v >> shift & 0xFFu); }, 256, start);
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + n, first);
}

void IntegerRanks(SortScratch& s) {
  UnsetVector<uint64_t>& keys = s.Keys;
  const size_t n = keys.size();
  s.Rank.resize(n);
  if (n == 0) return;
  const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
  const uint64_t lo = *lowest, span = *highest - lo;
  // Keys in a range not much wider than the rows are ranked by a table of the range.
  if (span < std::max<uint64_t>(n, 4096) * 4) {
    TableRanks(keys, lo, span, s);
    return;
  }
  // Otherwise each key is packed with its row into one number and the numbers are sorted
  // by the key's bits alone.
  const int keyBits = static_cast<int>(std::bit_width(span));
  const int rowBits = std::max(1, static_cast<int>(std::bit_width(uint64_t{n - 1})));
  if (keyBits + rowBits <= 64) {
    for (size_t i = 0; i < n; ++i) keys[i] = (keys[i] - lo) << rowBits | i;
    RadixSort(keys, s.Spare, rowBits, rowBits + keyBits);
    const uint64_t rowMask = (uint64_t{1} << rowBits) - 1;
    int r = 0;
    for (size_t k = 0; k < n; ++k) {
      if (k > 0 && keys[k] >> rowBits != keys[k - 1] >> rowBits) ++r;
      s.Rank[static_cast<size_t>(keys[k] & rowMask)] = r;
    }
    return;
  }
  // Keys too wide for that (only in a damaged library) are compared.
  s.Bucket.resize(n);
  std::iota(s.Bucket.begin(), s.Bucket.end(), 0u);
  auto less = [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
  std::sort(s.Bucket.begin(), s.Bucket.end(), less);
  RanksFromOrder(s.Bucket, less, s.Rank);
}

namespace {

// Bytes of a text from a place on, read as a big-endian number (zeros past its end).
template <class T>
T Head(std::string_view t, size_t from) {
  static_assert(sizeof(T) == 8 || sizeof(T) == 4);
  if (from + sizeof(T) <= t.size()) {
    T v;
    std::memcpy(&v, t.data() + from, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
      if constexpr (sizeof(T) == 8)
        v = __builtin_bswap64(v);
      else
        v = __builtin_bswap32(v);
    }
    return v;
  }
  T v = 0;
  for (size_t k = 0; k < sizeof(T); ++k)
    v = static_cast<T>(v << 8 | (from + k < t.size() ? static_cast<unsigned char>(t[from + k]) : 0u));
  return v;
}

using TextEntry = SortScratch::TextEntry;
using EntryVector = UnsetVector<TextEntry>;

// A text's 12 bytes from a place on, and its row.
TextEntry HeadOf(std::string_view t, size_t from, uint32_t row) {
  return {Head<uint64_t>(t, from), Head<uint32_t>(t, from + 8), row};
}

// Spreads entries over bins by a digit of theirs, in place, where bin b is to hold
// [first + start[b], first + start[b + 1]) (start has bins + 1 places, next bins: where
// each bin's next entry goes).
template <class Digit>
void SpreadInPlace(TextEntry* first, Digit digit, size_t bins, const uint32_t* start, uint32_t* next) {
  std::copy(start, start + bins, next);
  for (size_t b = 0; b < bins; ++b)
    while (next[b] < start[b + 1]) {
      const size_t d = digit(first[next[b]]);
      if (d == b)
        ++next[b];
      else
        std::swap(first[next[b]], first[next[d]++]);
    }
}

// Sorts entries that agree on their first two bytes (of the 12 they hold) by the rest:
// counted into spare and back a byte at a time, the last byte first, passing over bytes
// all of them share (each pass keeps the order of the one before, so the result is sorted
// by all of them); entries then equal in all 12 bytes (texts that differ only further on,
// or not at all) are compared. A bucket fits in the caches, where each pass is quick.
template <class Less>
void SortBucket(TextEntry* first, TextEntry* last, std::vector<TextEntry>& spare, Less less) {
  const size_t n = static_cast<size_t>(last - first);
  if (n <= 32) {
    std::sort(first, last, less);
    return;
  }
  uint64_t hiDiffers = 0;
  uint32_t loDiffers = 0;
  for (const TextEntry* e = first; e != last; ++e) {
    hiDiffers |= e->Hi ^ first->Hi;
    loDiffers |= e->Lo ^ first->Lo;
  }
  spare.resize(std::max(spare.size(), n));
  TextEntry *from = first, *to = spare.data();
  for (int d = 11; d >= 2; --d) {
    const int shift = d < 8 ? 56 - 8 * d : 24 - 8 * (d - 8);
    if (((d < 8 ? hiDiffers : loDiffers) >> shift & 0xFFu) == 0) continue;
    auto byte = [d, shift](const TextEntry& e) { return static_cast<size_t>((d < 8 ? e.Hi : e.Lo) >> shift & 0xFFu); };
    uint32_t start[257];
    CountingPass(from, to, n, byte, 256, start);
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + n, first);
  for (TextEntry* run = first; run != last;) {
    TextEntry* end = run + 1;
    while (end != last && end->Hi == run->Hi && end->Lo == run->Lo) ++end;
    if (end - run > 1) std::sort(run, end, less);
    run = end;
  }
}

// Each text is entered with the 12 bytes after the part all texts share (a folder all the
// paths share decides nothing). A large list is read in two halves on two threads, each
// half finding its own shared part as it goes; a text that shrinks it has those read again
// for every text of the half before it, once, at the half's end, and a half whose shared
// part is longer than the other's is read again whole. The texts are read where they are
// held (textOf: a row's text), never copied.
template <class TextOf>
class TextEntries {
 public:
  TextEntries(SortScratch& s, TextOf textOf) : s_(s), textOf_(textOf) {}

  // Enters n texts: visit(from, to, add) calls add(text) for each row of [from, to) in turn.
  template <class Visit>
  void Gather(size_t n, Visit visit) {
    s_.Entries.resize(n);
    const bool two = TwoThreadsFor(n);
    const uint32_t half = static_cast<uint32_t>(two ? n / 2 : n);
    Half halves[2] = {{0, half}, {half, static_cast<uint32_t>(n)}};
    OnTwoThreads(two, [&](int h) { Enter(halves[h], visit); });
    shared_ = halves[0].shared;
    if (halves[1].from < halves[1].to) {
      size_t same = 0;
      const size_t most = std::min({shared_, halves[1].shared, halves[1].first.size()});
      while (same < most && halves[0].first[same] == halves[1].first[same]) ++same;
      shared_ = same;
    }
    const bool again = halves[0].shared != shared_ || halves[1].shared != shared_;
    if (again)
      OnTwoThreads(two, [&](int h) {
        if (halves[h].shared != shared_) Reread(halves[h].from, halves[h].to, shared_);
      });
  }

  // Sorts the texts and ranks them into s.Rank; or, where orderWhenAllDiffer and no two
  // are equal, leaves s.Rank empty and the rows in their texts' order in s.Order.
  void Rank(bool orderWhenAllDiffer) {
    EntryVector& entries = s_.Entries;
    auto less = [this, shared = shared_](const TextEntry& a, const TextEntry& b) {
      if (a.Hi != b.Hi) return a.Hi < b.Hi;
      if (a.Lo != b.Lo) return a.Lo < b.Lo;
      return textOf_(a.Row).substr(shared) < textOf_(b.Row).substr(shared);
    };
    SortEntries(entries, less);
    // Titles and paths mostly all differ: the sorted rows are then the order itself, with
    // no rank to write for each row, scattered over memory.
    if (orderWhenAllDiffer && std::adjacent_find(entries.begin(), entries.end(), [&less](const auto& a, const auto& b) {
                                return !less(a, b);
                              }) == entries.end()) {
      s_.Rank.clear();
      s_.Order.resize(entries.size());
      for (size_t k = 0; k < entries.size(); ++k) s_.Order[k] = static_cast<int>(entries[k].Row);
      return;
    }
    s_.Rank.resize(entries.size());
    int r = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
      if (k > 0 && less(entries[k - 1], entries[k])) ++r;
      s_.Rank[entries[k].Row] = r;
    }
  }

 private:
  // A half of the rows as it is entered: [from, to), its first text and the part all its
  // texts share so far; its rows before settled were entered with a longer shared part.
  struct Half {
    uint32_t from, to;
    std::string_view first{};
    size_t shared = 0;
    uint32_t settled = 0;
  };

  template <class Visit>
  void Enter(Half& h, Visit& visit) {
    TextEntry* const entries = s_.Entries.data();
    uint32_t row = h.from;
    h.settled = h.from;
    visit(h.from, h.to, [&](std::string_view t) {
      if (row == h.from) {
        h.first = t;
        h.shared = t.size();
      } else if (t.size() < h.shared || std::memcmp(t.data(), h.first.data(), h.shared) != 0) {
        size_t same = 0;
        while (same < h.shared && same < t.size() && t[same] == h.first[same]) ++same;
        h.shared = same;
        h.settled = row;
      }
      entries[row] = HeadOf(t, h.shared, row);
      ++row;
    });
    Reread(h.from, h.settled, h.shared);
  }

  void Reread(uint32_t from, uint32_t to, size_t shared) {
    TextEntry* const entries = s_.Entries.data();
    for (uint32_t i = from; i < to; ++i) entries[i] = HeadOf(textOf_(i), shared, i);
  }

  // A list sorted by this column already, either way (a second click on the column), is
  // only read, or turned round.
  template <class Less>
  void SortEntries(EntryVector& entries, Less less) {
    if (std::is_sorted(entries.begin(), entries.end(), less)) return;
    auto greater = [&less](const TextEntry& a, const TextEntry& b) { return less(b, a); };
    if (std::is_sorted(entries.begin(), entries.end(), greater)) {
      std::reverse(entries.begin(), entries.end());
      return;
    }
    constexpr size_t kBuckets = 65536;
    const size_t n = entries.size();
    if (n <= kBuckets / 16) {
      std::sort(entries.begin(), entries.end(), less);
      return;
    }
    // Many texts are spread over buckets by their first two bytes, in place: by the first
    // byte (few bins, whose ends the caches hold), then each of those by the second. Each
    // bucket is then sorted by the bytes after, where the caches hold it.
    std::vector<uint32_t>& start = s_.Table;  // where each bucket starts
    std::vector<uint32_t>& next = s_.Fill;
    start.resize(kBuckets + 1);
    next.resize(kBuckets);
    TextEntry* const first = entries.data();
    BinStarts(
        first, n, [](const TextEntry& e) { return static_cast<size_t>(e.Hi >> 48); }, kBuckets, start.data());
    uint32_t byFirst[257], nextByFirst[256];
    for (size_t b = 0; b <= 256; ++b) byFirst[b] = start[b * 256];
    SpreadInPlace(
        first, [](const TextEntry& e) { return static_cast<size_t>(e.Hi >> 56); }, 256, byFirst, nextByFirst);
    // The first bytes' bins are apart from each other: a large list sorts those past the
    // half on a second thread. Each thread's spare memory is made first.
    size_t largest = 0;
    for (size_t b = 0; b < kBuckets; ++b) largest = std::max<size_t>(largest, start[b + 1] - start[b]);
    const bool two = TwoThreadsFor(n);
    size_t half = 256;
    s_.SpareEntries.resize(std::max(s_.SpareEntries.size(), largest));
    if (two) {
      half = static_cast<size_t>(std::upper_bound(byFirst, byFirst + 257, n / 2) - byFirst) - 1;
      s_.OtherSpareEntries.resize(std::max(s_.OtherSpareEntries.size(), largest));
    }
    OnTwoThreads(two, [&, first](int h) {
      std::vector<TextEntry>& spare = h == 0 ? s_.SpareEntries : s_.OtherSpareEntries;
      for (size_t b = h == 0 ? 0 : half; b < (h == 0 ? half : 256); ++b) {
        if (byFirst[b + 1] - byFirst[b] <= 1) continue;
        SpreadInPlace(
            first, [](const TextEntry& e) { return static_cast<size_t>(e.Hi >> 48 & 0xFFu); }, 256,
            start.data() + b * 256, next.data() + b * 256);
        for (size_t k = b * 256; k < b * 256 + 256; ++k)
          if (start[k + 1] - start[k] > 1) SortBucket(first + start[k], first + start[k + 1], spare, less);
      }
    });
  }

  SortScratch& s_;
  TextOf textOf_;
  size_t shared_ = 0;  // the part all texts share
};

}  // namespace

void TextRanks(const TBGList& list, std::string_view (*key)(const TBGItem&), SortScratch& s) {
  TextEntries entries(s, [&list, key](uint32_t row) { return key(*list[static_cast<int>(row)]); });
  entries.Gather(static_cast<size_t>(list.Count()), [&list, key](uint32_t from, uint32_t to, auto add) {
    VisitRecords(list, static_cast<int>(from), static_cast<int>(to), [&](const TBGItem& item) { add(key(item)); });
  });
  entries.Rank(true);
}

void TextRanks(const std::vector<std::string>& texts, SortScratch& s) {
  TextEntries entries(s, [&texts](uint32_t row) { return std::string_view(texts[row]); });
  entries.Gather(texts.size(), [&texts](uint32_t from, uint32_t to, auto add) {
    for (uint32_t i = from; i < to; ++i) add(texts[i]);
  });
  entries.Rank(false);
}

void FewTextRanks(const TBGList& list, std::string_view (*key)(const TBGItem&), SortScratch& s) {
  std::vector<std::string> distinct;
  UnsetVector<int>& which = s.Rank;
  which.clear();
  which.reserve(static_cast<size_t>(list.Count()));
  VisitRecords(list, [&](const TBGItem& item) {
    const std::string_view text = key(item);
    size_t d = 0;
    while (d < distinct.size() && distinct[d] != text) ++d;
    if (d == distinct.size()) distinct.emplace_back(text);
    which.push_back(static_cast<int>(d));
  });
  SortScratch few;
  TextRanks(distinct, few);
  for (int& w : which) w = few.Rank[static_cast<size_t>(w)];
}

}  // namespace tap
