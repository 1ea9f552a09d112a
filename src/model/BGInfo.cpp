#include "model/BGInfo.h"

#include "model/PictureFormats.h"
#include "model/Text.h"

namespace tap {

const char* const kBGPosNames[kBGPosCount] = {"Auto",         "Auto-fit", "Center", "Fit-to-height",
                                              "Fit-to-width", "Stretch",  "Tile",   "Fill"};

namespace {

// Index just past the last folder separator ("\" or ":").
size_t NameStart(std::string_view fileName) {
  for (size_t i = fileName.size(); i > 0; --i)
    if (fileName[i - 1] == '\\' || fileName[i - 1] == ':') return i;
  return 0;
}

// Index of the extension's "." within the name part, or npos.
size_t ExtStart(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot < NameStart(fileName)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string GetFileExt(std::string_view fileName) {
  const size_t dot = ExtStart(fileName);
  return dot == std::string_view::npos ? std::string() : LowerAscii(fileName.substr(dot));
}

TBGType GetBGType(std::string_view fileName) {
  const PictureFormat* format = FormatOfFile(fileName);
  return format ? format->Type : bgtOther;
}

void GetBGPosName(int code, std::string& name) {
  if (code >= 0 && code < kBGPosCount) name = kBGPosNames[code];
}

std::string FileFolder(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string FileNameOnly(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string FileExtension(std::string_view fileName) {
  const size_t dot = ExtStart(fileName);
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

void UpdateBGTexts(TBGItem& item) {
  const std::string_view fn = item.FileName;
  const size_t start = NameStart(fn);
  const size_t dot = ExtStart(fn);
  item.Title.assign(fn.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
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
