/*
 * Maps the program's state to the submenu item that stands for it, and builds the entries for
 * showing pictures in their folders. The functions only read their arguments and touch no menu; a
 * state that matches no item gives nothing.
 */
#include "app/TrayMenu.h"

#include <algorithm>

#include "model/BGInfo.h"
#include "model/Text.h"

namespace tap {

std::optional<int> CalendarCheck(const std::vector<std::string>& styles, const TBGSetting& setting) {
  if (!setting.CalOn) return 0;
  const std::string style = setting.CalStyle.Text();
  for (size_t i = 0; i < styles.size(); ++i)
    if (SameTextAscii(styles[i], style)) return kFirstStyleItem + static_cast<int>(i);
  return std::nullopt;
}

// With 3 categories the names take items 0 to 2 and the separator 3, so -1, meaning all
// backgrounds, gives 4.
std::optional<int> CategoryCheck(const TBGCategories& categories) {
  const int count = std::clamp(categories.Count, 0, kMaxCategories);
  if (categories.Current == -1) return count + 1;
  if (categories.Current >= 0 && categories.Current < count) return categories.Current;
  return std::nullopt;
}

std::optional<int> ResolutionCheck(const std::vector<std::string>& captions, const DisplayMode& screen) {
  const std::string now = ResolutionCaption(screen);
  for (size_t i = 0; i < captions.size(); ++i)
    if (SameTextAscii(captions[i], now)) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> PositionCheck(const TBGItem& currentBG) {
  if (currentBG.FileName.empty() || currentBG.Position >= kBGPosCount) return std::nullopt;
  return currentBG.Position;
}

std::vector<FolderItem> ShowInFolderItems(const TBGItem& currentBG, const std::vector<TBGItem>& others) {
  std::vector<FolderItem> items;
  // The number comes from the entries already listed, so a record without a file name is skipped
  // and uses up no number.
  auto add = [&items](const TBGItem& shown) {
    if (shown.FileName.empty()) return;
    items.push_back({Format("Monitor %d: %s", static_cast<int>(items.size()) + 1, FileNameOnly(shown.FileName).c_str()),
                     shown.FileName});
  };
  add(currentBG);
  for (const TBGItem& other : others) add(other);
  return items;
}

}  // namespace tap
