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

void UpdateBGTexts(TBGItem& item) {
  const std::string_view fn = item.FileName;
  item.Title.assign(FileTitle(fn));
  // Built by hand rather than formatted: loading a large library recomputes these for
  // every record.
  item.DimText = IntToStr(item.Width);
  item.DimText += " x ";
  item.DimText += IntToStr(item.Height);
  if (const PictureFormat* format = FormatOfFile(fn)) item.TypeText = format->TypeText;
  item.SizeText = IntToStr(DivRoundHalfEven(item.FileSize, 1024));
  item.SizeText += " KB";
}

}  // namespace tap
