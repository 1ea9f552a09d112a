#include "model/FileSystem.h"

namespace tap {

void WriteFileSafely(IFileSystem& fs, const std::string& path, const std::string& data) {
  const std::string temp = path + ".tmp";
  try {
    fs.WriteFile(temp, data);
    fs.MoveReplace(temp, path);
  } catch (const EFileError&) {
    fs.RemoveFile(temp);
    throw;
  }
}

}  // namespace tap
