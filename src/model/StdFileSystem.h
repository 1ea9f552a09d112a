// IFileSystem over the C++ standard library, for the native tools, tests and benchmarks.
// Backslashes in paths are taken as folder separators.
#pragma once

#include "model/FileSystem.h"

namespace tap {

// Carries out the file calls of IFileSystem and adds no fields of its own, so nothing is
// remembered here between calls.
class StdFileSystem : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  // A default argument follows the static type: SIZE_MAX here serves calls made through
  // StdFileSystem, while calls through IFileSystem take the default declared there.
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override;
  std::unique_ptr<IFileReader> OpenRead(const std::string& path) override;
  using IFileSystem::WriteFile;
  // Without the using line above, this override would hide the base's other WriteFile overloads.
  // Sources such as BmpRowChunks reuse one row buffer, so a chunk must be consumed before the next
  // is asked for.
  void WriteFile(const std::string& path, const ChunkSource& chunks) override;
  std::unique_ptr<IFileWriter> OpenWrite(const std::string& path) override;
  void AppendFile(const std::string& path, const ChunkSource& chunks) override;
  void MoveReplace(const std::string& from, const std::string& to) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool Copy(const std::string& from, const std::string& to, bool overwrite) override;
  void CreateDirectories(const std::string& path) override;
  std::vector<DirEntry> ListFolder(const std::string& folder) override;
  std::vector<DirEntry> ListFolderNames(const std::string& folder) override;
};

}  // namespace tap
