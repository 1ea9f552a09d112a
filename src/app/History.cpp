/*
 * Keeps shown backgrounds in a list, oldest first, with at_ marking the current one; Back and
 * Forward move at_, while Shown cuts off what follows it and appends.
 */
#include "app/History.h"

#include <utility>

#include "model/Text.h"

namespace tap {

void BackgroundHistory::Shown(ShownBackgrounds shown) {
  if (shown.Primary.FileName.empty()) return;  // nothing shown: the background was cleared
  if (!entries_.empty()) entries_.resize(at_ + 1);
  entries_.push_back(std::move(shown));
  if (entries_.size() > kLimit) entries_.erase(entries_.begin());
  at_ = entries_.size() - 1;
}

std::optional<ShownBackgrounds> BackgroundHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  return entries_[--at_];
}

std::optional<ShownBackgrounds> BackgroundHistory::Forward() {
  if (entries_.empty() || at_ + 1 >= entries_.size()) return std::nullopt;
  return entries_[++at_];
}

// Compacts in place while at_ follows its entry: forgetting B in A, B, C with C current leaves at_
// at 1, still C.
void BackgroundHistory::Forget(const std::string& fileName) {
  size_t kept = 0, at = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (SameTextAscii(entries_[i].Primary.FileName, fileName)) continue;
    if (i <= at_) at = kept;
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
  at_ = at;
}

}  // namespace tap
