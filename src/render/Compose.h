// Laying a picture onto a screen-sized bitmap by its position mode, and the whole
// composition of a wallpaper: decode, lay out, calendar, save, install.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/Definitions.h"
#include "model/FileSystem.h"
#include "model/MonitorSetting.h"
#include "model/Notice.h"
#include "model/Records.h"
#include "render/Bitmap.h"
#include "render/Calendar.h"
#include "render/Desktop.h"
#include "render/Placement.h"
#include "render/Scale.h"

namespace tap {

void FillDesktopColor(TBitmap& target, uint32_t desktopColor);

// Decodes a picture and lays it onto a new tW x tH target by its position; false when
// the picture cannot be read. A picture shown smaller than it is may be decoded at a
// reduced scale unless fullDecode is set.
bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, bool fullDecode = false);

// A picture opened to be laid onto a screen: its drawing mode, where it lands, its rows.
struct PictureOnScreen {
  TBGPos Mode = bgpCenter;
  Placement Place;
  std::unique_ptr<RowSource> Rows;
  // Shown at its own size, centred or tiled: the screen's rows follow the picture's.
  bool Unscaled() const { return Place.Draws && (Place.Tile || Mode == bgpCenter); }
};
// Opens the picture for a tW x tH screen, decoding only what that screen shows of it (at
// a reduced scale where that suffices, unless fullDecode); false when it cannot be read.
bool OpenPictureOnScreen(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                         uint32_t desktopColor, bool fullDecode, PictureOnScreen& out);

// The screen's rows, top to bottom, of a picture shown at its own size (centred, or tiled
// from the corner) on the desktop colour, made as they are asked for: a row the picture
// covers is its own, not a copy. Only a tile shorter than the screen is held.
class UnscaledScreenRows : public RowSource {
 public:
  UnscaledScreenRows(RowSource& picture, const Placement& place, int tW, int tH, uint32_t desktopColor);
  int Width() const override { return tW_; }
  int Height() const override { return tH_; }
  const uint32_t* Row(int y) override;
  bool Damaged() const override { return picture_.Damaged(); }

 private:
  RowSource& picture_;
  bool tile_;
  int x_, y_, tW_, tH_;
  int sx0_ = 0, sx1_ = 0;  // the picture's columns a centred picture shows
  bool whole_ = false;     // they cover the screen's width
  int tileW_ = 0, tileH_ = 0;
  std::vector<uint32_t> blank_, mixed_;
  TBitmap held_;  // the tile, when the screen repeats it downwards
};

// The rows of a picture after the last one the screen shows, read only to find damage in
// them: on a thread of its own when the thread that started it decodes on several, so that
// the composition is saved meanwhile.
class PictureTail {
 public:
  PictureTail() = default;
  PictureTail(const PictureTail&) = delete;
  PictureTail& operator=(const PictureTail&) = delete;
  ~PictureTail();
  void Start(std::unique_ptr<RowSource> rows);
  // Waits for the rest to be read: whether the whole picture was sound (so too when
  // nothing was started). What reading it threw (a stop, a failing disk) is thrown here.
  bool Sound();

 private:
  std::unique_ptr<RowSource> rows_;
  std::thread thread_;
  std::exception_ptr error_;
};

// The same composition, returning once the target is laid out: until tail.Sound() says
// the picture was sound to its end, the target must not be shown.
bool ComposePicture(IFileSystem& fs, const std::string& fileName, TBGPos position, int tW, int tH,
                    uint32_t desktopColor, TBitmap& target, PictureTail& tail, bool fullDecode = false);
// Its second half: lays an opened picture onto a new tW x tH target, handing its rest to tail.
bool LayOutPicture(PictureOnScreen& picture, int tW, int tH, uint32_t desktopColor, TBitmap& target,
                   PictureTail& tail);

extern const char* const kWallpaperFileName;  // "bgfile.bmp"
// The next change's wallpaper, composed ahead; never kept from one session to the next.
extern const char* const kNextWallpaperFileName;  // "bgnext.bmp"

// Composes the wallpaper and installs it. With one monitor it is the first background
// at the screen's size; with several, each monitor's part is composed for that monitor
// (the backgrounds taken in turn for a different one on each, the first one over all of
// them when spanning) and the calendar is drawn once, on the chosen monitor. Returns the
// balloons to show ("Background Error", "Calendar Error"); a background that cannot be
// read leaves the desktop as it was. Throws EFileError when the composed picture cannot
// be saved; the desktop is then left as it was too.
std::vector<Notice> ComposeWallpaper(const std::vector<const TBGItem*>& records, const TBGSetting& settings,
                                     const TMonitorSetting& monitorSetting, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar);
// The same, into a file of the given name, without installing it.
struct ComposedFile {
  bool Written = false;  // false: a background could not be read (a notice names it)
  bool Tiled = false;    // installed tiled from the primary's corner (several monitors)
  std::vector<Notice> Notices;
};
ComposedFile ComposeWallpaperFile(const std::vector<const TBGItem*>& records, const TBGSetting& settings,
                                  const TMonitorSetting& monitorSetting, const std::string& path, IFileSystem& fs,
                                  IDesktop& desktop, const CalendarEnv& calendar);
// The same background on every monitor.
std::vector<Notice> ComposeWallpaper(const TBGItem& record, const TBGSetting& settings, const std::string& dataPath,
                                     IFileSystem& fs, IDesktop& desktop, const CalendarEnv& calendar);
// Installs DataPath + "bgfile.bmp" as the wallpaper, or clears the wallpaper.
void ApplyWallpaper(bool clear, const std::string& dataPath, IDesktop& desktop);

}  // namespace tap
