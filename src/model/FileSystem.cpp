#include "model/FileSystem.h"

namespace tap {

namespace {
ChunkSource Whole(const std::string& data) {
  bool given = false;
  return [&data, given]() mutable -> std::string_view {
    if (given) return {};
    given = true;
    return data;
  };
}
}  // namespace

void IFileSystem::WriteFile(const std::string& path, const std::string& data) { WriteFile(path, Whole(data)); }

void WriteFileSafely(IFileSystem& fs, const std::string& path, const std::string& data) {
  WriteFileSafely(fs, path, Whole(data));
}

void WriteFileSafely(IFileSystem& fs, const std::string& path, const ChunkSource& chunks) {
  const std::string temp = path + ".tmp";
  try {
    fs.WriteFile(temp, chunks);
    fs.MoveReplace(temp, path);
  } catch (const EFileError&) {
    fs.RemoveFile(temp);
    throw;
  }
}

}  // namespace tap
