#include "app/Changer.h"

#include <algorithm>
#include <cmath>

#include "model/AppIds.h"
#include "model/Text.h"

namespace tap {

const char* const kNoBackgroundFileTitle = "No Background File";
const char* const kEmptyLibraryTitle = "Your Background Library Is Empty";
const char* const kEmptyLibraryText =
    "Tapestrel has no pictures to show yet.\rClick here to search your Pictures folder for backgrounds.";
const char* const kNoFavoriteTitle = "No Favorite Background";
const char* const kNoFavoriteText = "There is no favorite background chosen by you.\rPlease choose one in Settings dialog.";

int ChooseNextBackground(const TBGList& current, const TBGItem& currentBG, int32_t sequence, std::mt19937& random) {
  const int n = current.Count();
  if (n == 0) return -1;
  if (sequence != 0) return std::uniform_int_distribution<int>(0, n - 1)(random);
  const int i = FindBGFile(current, currentBG.FileName) + 1;
  return i > n - 1 ? 0 : i;
}

std::vector<int> ChooseNextBackgrounds(const TBGList& current, const TBGItem& afterBG, int count, int32_t sequence,
                                       std::mt19937& random) {
  std::vector<int> chosen;
  const int n = current.Count();
  const int first = ChooseNextBackground(current, afterBG, sequence, random);
  if (first < 0 || count <= 0) return chosen;
  chosen.push_back(first);
  if (sequence == 0) {
    for (int k = 1; k < count; ++k) chosen.push_back((first + k) % n);
    return chosen;
  }
  // The draws not yet taken, so that no picture shows twice while there are enough.
  std::vector<int> left;
  for (int i = 0; i < n; ++i)
    if (i != first) left.push_back(i);
  for (int k = 1; k < count; ++k) {
    if (left.empty()) {
      chosen.push_back(std::uniform_int_distribution<int>(0, n - 1)(random));
      continue;
    }
    const size_t pick = std::uniform_int_distribution<size_t>(0, left.size() - 1)(random);
    chosen.push_back(left[pick]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return chosen;
}

bool TakeNextBackgrounds(const TBGList& current, TBGItem& currentBG, std::vector<TBGItem>& others, int monitorCount,
                         int32_t sequence, std::mt19937& random) {
  auto lock = LockRecords();
  const TBGItem& after = others.empty() ? currentBG : others.back();
  const std::vector<int> chosen = ChooseNextBackgrounds(current, after, monitorCount, sequence, random);
  if (chosen.empty()) return false;
  currentBG = *current[chosen[0]];
  others.clear();
  for (size_t k = 1; k < chosen.size(); ++k) others.push_back(*current[chosen[k]]);
  return true;
}

bool OfferPicturesAtStart(int libraryCount, bool autoExit, bool startBalloonUp) {
  return libraryCount == 0 && !autoExit && !startBalloonUp;
}

int32_t CategoryOfItem(int itemIndex, int itemCount) { return itemIndex + 1 == itemCount ? -1 : itemIndex; }

bool SetCurrentPosition(TBGItem& currentBG, const TBGList& current, TBGPos position) {
  if (currentBG.FileName.empty()) return false;
  currentBG.Position = position;
  auto lock = LockRecords();
  const int k = FindBGFile(current, currentBG.FileName);
  if (k >= 0) current[k]->Position = position;
  return true;
}

void ChooseCalendar(TBGSetting& setting, int itemIndex, const std::string& caption) {
  if (itemIndex == 0) {
    setting.CalOn = false;
    return;
  }
  setting.CalOn = true;
  setting.CalStyle = caption.substr(0, 30);
}

PauseLook PauseState(bool timerEnabled) {
  if (timerEnabled) return {"Pause Background Change", kAppTitle};
  return {"Resume Background Change", std::string(kAppTitle) + " (paused)"};
}

TimerIntervals IntervalsFor(const TBGSetting& setting) {
  TimerIntervals t;
  // A damaged or absurd interval is held to what the timer can count.
  if (setting.ChangerMode == cmInterval && setting.Interval > 0)
    t.Background = static_cast<unsigned>(std::min<int64_t>(int64_t{setting.Interval} * 1000, 0x7FFFFFFF));
  t.Update = setting.AutoUpdate ? 1800000u : 0u;
  return t;
}

std::string NoBackgroundFileText(const std::string& categoryCaption) {
  return Format("There is no background file in \"%s\".\rPlease add some backgrounds or switch to another category.",
                categoryCaption.c_str());
}

std::optional<std::string> FavoriteFile(const TBGSetting& setting) {
  const std::string fav = setting.FavFile.Text();
  if (fav == "nil") return std::nullopt;
  return fav;
}

bool NeedsRecompose(const std::optional<DesktopState>& composed, const DesktopState& now, bool calendarOn,
                    bool haveBackground) {
  if (!haveBackground) return false;
  if (!composed) return true;
  if (composed->Width != now.Width || composed->Height != now.Height || composed->Monitors != now.Monitors)
    return true;
  return calendarOn && (composed->Day != now.Day || composed->BitsPerPixel != now.BitsPerPixel);
}

unsigned MillisecondsToNextDay(TDateTime now) {
  // A second past midnight, so that a clock read then is surely on the new day. The time
  // of day is the fraction's size, also before 1899 where the serial is negative.
  const double left = (1 - std::fabs(now - std::trunc(now))) * 86400000.0 + 1000;
  if (!(left > 0)) return 1000;
  return static_cast<unsigned>(std::min(left, 86401000.0));
}

}  // namespace tap
