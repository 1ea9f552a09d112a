// A shuffle that shows every background of the list once before any repeats: the round is
// a permutation of the list drawn from a seed, so that only the seed and how far it has
// gone need to be kept across restarts.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "model/Definitions.h"
#include "model/Options.h"

namespace tap {

// A digest of the list's file names in order: a round belongs to one list.
uint64_t ListDigest(const TBGList& list);
// The order of a round of n backgrounds made from seed, never beginning with avoid (when
// n allows). The same seed gives the same order on every build and every machine.
std::vector<int> RoundOrder(uint32_t seed, int n, int avoid);
// Draws count backgrounds of current (indexes) from the round and leaves the round after
// them. A round of another list (or none yet) is replaced by a new one that does not begin
// with after; a round used up is followed by the next one, which does not begin with the
// last of it. Under the records' lock.
std::vector<int> DrawFromRound(TShuffleRound& round, const TBGList& current, const TBGItem& after, int count,
                               std::mt19937& random);

}  // namespace tap
