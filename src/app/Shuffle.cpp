/*
 * Rebuilds a round's order from its seed on each draw, so the stored round needs just the seed,
 * position, avoided index, count and list digest. When a round runs out, the next seed is computed
 * from the last one.
 */
#include "app/Shuffle.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tap {

namespace {
// Uniform in [0, bound): mt19937's outputs are fixed by the standard, the library's
// distributions are not, and a kept round must come out the same after an upgrade.
uint32_t Below(std::mt19937& g, uint32_t bound) {
  // Values under limit are redrawn so that each remainder is equally likely: for bound 10 the
  // limit is 6. bound must not be 0.
  const uint32_t limit = static_cast<uint32_t>(-bound) % bound;  // 2^32 mod bound
  for (;;) {
    const uint32_t v = static_cast<uint32_t>(g());
    if (v >= limit) return v % bound;
  }
}

uint32_t NextSeed(uint32_t seed) { return seed * 2654435761u + 0x6D2B79F5u; }
}  // namespace

uint64_t ListDigest(const TBGList& list) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto add = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (int i = 0; i < list.Count(); ++i) {
    for (char c : list[i]->FileName) add(static_cast<unsigned char>(c));
    // The zero ends each name, so "ab", "c" and "a", "bc" are fed in differently.
    add(0);
  }
  return h;
}

std::vector<int> RoundOrder(uint32_t seed, int n, int avoid) {
  std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 g(seed);
  // A Fisher-Yates shuffle from the end down.
  for (int i = n - 1; i > 0; --i) std::swap(order[i], order[Below(g, static_cast<uint32_t>(i) + 1)]);
  if (n > 1 && order[0] == avoid) std::swap(order[0], order[1]);
  return order;
}

std::vector<int> DrawFromRound(TShuffleRound& round, const TBGList& current, const TBGItem& after, int count,
                               std::mt19937& random) {
  std::vector<int> drawn;
  const int n = current.Count();
  if (n == 0 || count <= 0) return drawn;
  const uint64_t digest = ListDigest(current);
  // Position equal to n is valid: the round is used up and the loop below starts the next.
  if (round.Count != n || round.List != digest || round.Position < 0 || round.Position > n) {
    round = TShuffleRound{};
    round.Seed = static_cast<uint32_t>(random());
    round.Count = n;
    round.List = digest;
    round.Avoid = FindBGFile(current, after.FileName);
  }
  std::vector<int> order = RoundOrder(round.Seed, n, round.Avoid);
  // count may exceed n; the draw then runs on through further rounds.
  while (static_cast<int>(drawn.size()) < count) {
    if (round.Position >= n) {
      round.Avoid = order.back();
      round.Seed = NextSeed(round.Seed);
      round.Position = 0;
      order = RoundOrder(round.Seed, n, round.Avoid);
    }
    drawn.push_back(order[static_cast<size_t>(round.Position++)]);
  }
  return drawn;
}

}  // namespace tap
