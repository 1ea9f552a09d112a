#include "render/PictureInfo.h"

namespace tap {

// No decoder is linked in yet: every picture counts as unreadable until the picture
// loader takes over this function.
bool ReadPictureSize(IFileSystem&, const std::string&, int32_t&, int32_t&) { return false; }

}  // namespace tap
