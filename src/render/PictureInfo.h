// The size of a picture, learnt from its file.
#pragma once

#include <cstdint>
#include <string>

#include "model/FileSystem.h"

namespace tap {

// True with the picture's pixel size when the file is a picture that can be read.
bool ReadPictureSize(IFileSystem& fs, const std::string& fileName, int32_t& width, int32_t& height);

}  // namespace tap
