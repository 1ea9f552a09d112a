/*
 * Answers questions about picture formats from one constant table: which row fits a file name or
 * type, and what the dialogs and messages say. Lookups hand out pointers into that table, which
 * stay valid for the whole run. ForEachExtension splits a row's extension text for both the lookup
 * and the filter, so an extension added to a row reaches both.
 */
#include "model/PictureFormats.h"

#include <array>

#include "model/BGInfo.h"

namespace tap {

namespace {

// A row per format. The type numbers are fixed: they name a picture's format to the decoder
// table and the fuzzers.
constexpr std::array kFormats{
    PictureFormat{bgtBitmap, "Bitmap", "Windows bitmap", ".bmp", 0},
    PictureFormat{bgtGIF, "GIF", "GIF", ".gif", 1},
    PictureFormat{bgtJPEG, "JPEG", "JPEG", ".jpeg .jpg", 2},
    PictureFormat{bgtPNG, "PNG", "PNG", ".png", 3},
};

// Calls f with each extension of a row in turn.
template <typename F>
void ForEachExtension(const PictureFormat& format, F f) {
  // For ".jpeg .jpg" the first pass finds the space at 5 and leaves ".jpg"; the second finds none,
  // passes it whole and empties rest, which ends the loop.
  std::string_view rest = format.Extensions;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    f(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
}

// "*.jpeg" and "*.jpg" joined by between.
std::string Patterns(const PictureFormat& format, std::string_view between) {
  std::string out;
  ForEachExtension(format, [&](std::string_view ext) {
    if (!out.empty()) out += between;
    out += '*';
    out += ext;
  });
  return out;
}

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FormatOfFile(std::string_view fileName) {
  const std::string ext = GetFileExt(fileName);
  if (ext.empty()) return nullptr;
  for (const PictureFormat& format : kFormats) {
    bool found = false;
    // The walk cannot be cut short, so found keeps an earlier match; whole extensions are
    // compared, so ".jp" does not match ".jpg".
    ForEachExtension(format, [&](std::string_view e) { found = found || e == ext; });
    if (found) return &format;
  }
  return nullptr;
}

const PictureFormat* FormatOfType(TBGType type) {
  for (const PictureFormat& format : kFormats)
    if (format.Type == type) return &format;
  return nullptr;
}

int FormatIcon(std::string_view fileName) {
  const PictureFormat* format = FormatOfFile(fileName);
  return format ? format->Icon : -1;
}

std::string PictureFilter() {
  std::string all, each;
  for (const PictureFormat& format : kFormats) {
    if (!all.empty()) all += ';';
    all += Patterns(format, ";");
    // The JPEG row adds "JPEG (*.jpeg, *.jpg)|*.jpeg;*.jpg|": a shown name, then the patterns.
    each.append(format.TypeText).append(" (").append(Patterns(format, ", ")).append(")|");
    each.append(Patterns(format, ";")).append("|");
  }
  return "All background files|" + all + "|" + each;
}

std::string PictureFormatNames() {
  std::string out;
  for (size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) out += i + 1 == kFormats.size() ? " and " : ", ";
    out += kFormats[i].LongName;
  }
  return out;
}

}  // namespace tap
