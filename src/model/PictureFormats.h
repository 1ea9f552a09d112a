// The picture formats the program reads: what the rest of the program knows of each (its
// type number, names and extensions). Every list of formats (the file dialogs' filter, the
// drop message, the Type column, which files a folder search takes) is derived from this
// one table; the decoders' half is render/PictureCodecs.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/Definitions.h"

namespace tap {

struct PictureFormat {
  TBGType Type;
  std::string_view TypeText;    // the library's Type column and the filter's name: "Bitmap"
  std::string_view LongName;    // in sentences: "Windows bitmap"
  std::string_view Extensions;  // lower case, each with its ".", separated by spaces
  int Icon;                     // its picture's place in the program's shared picture strip
};

std::span<const PictureFormat> PictureFormats();
// The format a file name's extension (any case) names; null for any other file.
const PictureFormat* FormatOfFile(std::string_view fileName);
const PictureFormat* FormatOfType(TBGType type);
// The picture of a file's format in the shared strip; -1 for a file of no known format.
int FormatIcon(std::string_view fileName);

// The open dialogs' filter: "All background files|*.bmp;...|Bitmap (*.bmp)|*.bmp|...|".
std::string PictureFilter();
// The formats' long names as a sentence lists them: "Windows bitmap, GIF, JPEG and PNG".
std::string PictureFormatNames();

}  // namespace tap
