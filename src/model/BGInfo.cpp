/*
 * Ties a record's file name to the picture format table and turns its numbers into display text.
 * UpdateBGTexts stores a title offset and a table row in the record; Title and TypeText read these
 * and search the name themselves while they are unset. Because positions are stored and not text,
 * a changed FileName needs UpdateBGTexts again before they can be relied on.
 */
#include "model/BGInfo.h"

#include "model/Paths.h"
#include "model/PictureFormats.h"
#include "model/Text.h"

namespace tap {

const char* const kBGPosNames[kBGPosCount] = {"Auto",         "Auto-fit", "Center", "Fit-to-height",
                                              "Fit-to-width", "Stretch",  "Tile",   "Fill"};

TBGType GetBGType(std::string_view fileName) {
  const PictureFormat* format = FormatOfFile(fileName);
  return format ? format->Type : bgtOther;
}

void GetBGPosName(int code, std::string& name) {
  if (code >= 0 && code < kBGPosCount) name = kBGPosNames[code];
}

std::string_view TBGItem::Title() const {
  const std::string_view fn = FileName;
  // kTitleUnknown is the largest uint32_t, so this one comparison catches both the unset mark and
  // an offset beyond a shortened name.
  if (TitleStart > fn.size()) return FileTitle(fn);  // not found yet, or the name changed since
  const std::string_view name = fn.substr(TitleStart);
  // Only the last dot ends the title: "a.b.jpg" gives "a.b". Without a dot, rfind returns npos and
  // the whole rest is kept.
  return name.substr(0, name.rfind('.'));
}

void UpdateBGTexts(TBGItem& item) {
  const std::string_view fn = item.FileName;
  const std::string_view title = FileTitle(fn);
  item.TitleStart = fn.size() <= TBGItem::kTitleUnknown - 1 ? static_cast<uint32_t>(title.data() - fn.data())
                                                            : TBGItem::kTitleUnknown;
  const PictureFormat* format = FormatOfFile(fn);
  // The row is the distance from the table's start, so FormatOfFile must return a pointer into
  // that same table.
  item.FormatRow = format ? static_cast<int8_t>(format - PictureFormats().data()) : TBGItem::kFormatNone;
}

// Built by hand rather than formatted: the statistics make them for many records.
std::string DimText(const TBGItem& item) {
  std::string text = IntToStr(item.Width);
  text += " x ";
  text += IntToStr(item.Height);
  return text;
}

std::string_view TypeText(const TBGItem& item) {
  if (item.FormatRow == TBGItem::kFormatUnknown) {
    const PictureFormat* format = FormatOfFile(item.FileName);
    return format ? format->TypeText : std::string_view();
  }
  return item.FormatRow < 0 ? std::string_view() : PictureFormats()[static_cast<size_t>(item.FormatRow)].TypeText;
}

std::string SizeText(const TBGItem& item) {
  std::string text = IntToStr(DivRoundHalfEven(item.FileSize, 1024));
  text += " KB";
  return text;
}

}  // namespace tap
