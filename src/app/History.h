// The backgrounds shown lately, for "Previous Background": kept in memory only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Definitions.h"

namespace tap {

// What one change showed: the primary monitor's background and, when each monitor shows a
// different one, the others', each as it was shown (file, position).
struct ShownBackgrounds {
  TBGItem Primary;
  std::vector<TBGItem> Others;
};

// Back through the last kLimit backgrounds shown, and forward again through them before
// anything new is picked. Showing something new (a change, the favorite, one set from the
// library) while gone back drops what lay ahead, as a browser's history does.
class BackgroundHistory {
 public:
  static constexpr size_t kLimit = 20;

  void Shown(ShownBackgrounds shown);
  bool CanGoBack() const { return at_ > 0; }
  // The one before the one shown now, which becomes the one shown; nothing at the start.
  std::optional<ShownBackgrounds> Back();
  // After going back: the one after, which becomes the one shown; nothing at the end.
  std::optional<ShownBackgrounds> Forward();
  // A file taken out of the library is not gone back to: the entries it was shown in go.
  void Forget(const std::string& fileName);

 private:
  std::vector<ShownBackgrounds> entries_;
  size_t at_ = 0;  // the entry shown now
};

}  // namespace tap
