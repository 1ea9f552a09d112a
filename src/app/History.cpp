#include "app/History.h"

#include <utility>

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

}  // namespace tap
