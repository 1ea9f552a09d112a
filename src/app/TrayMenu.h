// Which items of the tray submenus carry the check mark for a given state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Resolutions.h"
#include "model/Definitions.h"
#include "model/Records.h"

namespace tap {

// "Switch Calendar Style" holds "Turn Off", a separator, then the styles.
constexpr int kFirstStyleItem = 2;

// Nothing means: leave the check marks as they are.
std::optional<int> CalendarCheck(const std::vector<std::string>& styles, const TBGSetting& setting);
// "Switch Category" holds the names, a separator, then "All Backgrounds".
std::optional<int> CategoryCheck(const TBGCategories& categories);
std::optional<int> ResolutionCheck(const std::vector<std::string>& captions, const DisplayMode& screen);
// Nothing means: no current background, so no position is checked.
std::optional<int> PositionCheck(const TBGItem& currentBG);

// "Show in Folder": the files shown, the primary monitor's first; with more than one (each
// monitor shows its own) a submenu names each ("Monitor 2: sea.jpg").
struct FolderItem {
  std::string Caption;
  std::string File;
};
std::vector<FolderItem> ShowInFolderItems(const TBGItem& currentBG, const std::vector<TBGItem>& others);

}  // namespace tap
