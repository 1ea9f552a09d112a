// The core's file system interface over the Win32 file functions (wide names, long paths).
#pragma once

#include "model/FileSystem.h"

namespace tap::win {

// Keeps no state between calls. The objects from OpenRead and OpenWrite own their handles and do
// not depend on this one.
class Win32FileSystem : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  // Even with the default maxBytes, more than 0x7FFFFFFF bytes throws; OpenRead has no such limit.
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override;
  std::unique_ptr<IFileReader> OpenRead(const std::string& path) override;
  using IFileSystem::WriteFile;
  void WriteFile(const std::string& path, const ChunkSource& chunks) override;
  // Call Finish on the writer when done: destroying it instead closes the file without a flush and
  // reports no error.
  std::unique_ptr<IFileWriter> OpenWrite(const std::string& path) override;
  void AppendFile(const std::string& path, const ChunkSource& chunks) override;
  void MoveReplace(const std::string& from, const std::string& to) override;
  // False covers every failure, not just an existing target.
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool Copy(const std::string& from, const std::string& to, bool overwrite) override;
  void CopyReplacing(const std::string& from, const std::string& to) override;
  void CreateDirectories(const std::string& path) override;
  // Lists one level, in the order the system returns it, without "." and "..".
  std::vector<DirEntry> ListFolder(const std::string& folder) override;
  bool BeingWritten(const std::string& path) override;
};

}  // namespace tap::win
