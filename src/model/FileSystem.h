// The core's view of the file system. Paths are Windows paths exactly as the data files
// hold them; the exe implements this with Win32, tests with a fake or a real folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tap {

// A file that could not be opened, read, written or moved. The message names the file.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DirEntry {
  std::string Name;  // without folder
  bool IsDirectory = false;
  // A junction or symbolic link: a walk of the tree does not follow it, as it may loop.
  bool IsReparsePoint = false;
  uint64_t Size = 0;  // of a file, as the listing gives it
  // The name is no text (a file system may hold half a character pair in a name): Name is
  // only as near as text comes, and no file opens by it.
  bool NameLost = false;
};

// What tells a file's version apart: its size and the time it was last written (in the
// file system's own unit, only ever compared).
struct FileStamp {
  uint64_t Size = 0;
  int64_t Time = 0;
  bool operator==(const FileStamp&) const = default;
};

// A file's bytes handed over piece by piece: each call gives the next piece, an empty one
// at the end. The view stays valid until the next call.
using ChunkSource = std::function<std::string_view()>;

// A file read piece by piece, so that a large picture need not be held whole.
class IFileReader {
 public:
  virtual ~IFileReader() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes from offset; fewer only at the end. Throws EFileError.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Whether whoever reads has been asked to stop: long work on bytes already read (a
  // decoder's) asks between its steps, as reads do.
  virtual bool Stopped() const { return false; }
};

// A reader over bytes in memory (which must outlive it).
class MemoryFileReader : public IFileReader {
 public:
  explicit MemoryFileReader(std::string_view data) : data_(data) {}
  uint64_t Size() const override { return data_.size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::string_view data_;
};

// A reader that holds the bytes it reads.
std::unique_ptr<IFileReader> MakeMemoryFileReader(std::string data);

// A file made by writes at chosen offsets, for bytes that come in another order than the
// file keeps them (a bottom-up bitmap composed from the top).
class IFileWriter {
 public:
  virtual ~IFileWriter() = default;
  // Writes the bytes at offset; a gap before them reads as zeros. Throws EFileError.
  virtual void WriteAt(uint64_t offset, std::string_view data) = 0;
  // Closes the file with every byte written. Throws EFileError. A writer destroyed
  // without it leaves a file that may lack some bytes.
  virtual void Finish() = 0;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Size of a file opened for reading with every kind of sharing allowed; empty on failure.
  virtual std::optional<uint64_t> FileSize(const std::string& path) = 0;
  // The file's stamp; empty when it cannot be read. This one knows only the size.
  virtual std::optional<FileStamp> Stamp(const std::string& path);
  // Reads at most maxBytes from the start of the file. Throws EFileError.
  virtual std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) = 0;
  // Opens a file to be read piece by piece. Throws EFileError. This one reads the whole
  // file at once; real file systems read only what is asked for.
  virtual std::unique_ptr<IFileReader> OpenRead(const std::string& path);
  // Creates or replaces the file with exactly these bytes. Throws EFileError.
  virtual void WriteFile(const std::string& path, const ChunkSource& chunks) = 0;
  void WriteFile(const std::string& path, const std::string& data);
  // Creates or replaces the file, to be written at chosen offsets. Throws EFileError.
  // This one holds the bytes and writes them whole at Finish; real file systems write
  // them as they come.
  virtual std::unique_ptr<IFileWriter> OpenWrite(const std::string& path);
  // Adds the bytes at the end of the file, which is made when missing. Throws EFileError.
  // This one reads the file and writes it whole again; real file systems append.
  virtual void AppendFile(const std::string& path, const ChunkSource& chunks);
  // Moves a file over another, replacing it in one step. Throws EFileError.
  virtual void MoveReplace(const std::string& from, const std::string& to) = 0;
  // Renames a file; never replaces one: false when the target exists or the rename fails.
  virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool Copy(const std::string& from, const std::string& to, bool overwrite) = 0;
  // Copies a file over another; throws EFileError naming from, with the cause where the
  // file system tells it (a full disk).
  virtual void CopyReplacing(const std::string& from, const std::string& to);
  // Creates the folder and any missing parents. Throws EFileError.
  virtual void CreateDirectories(const std::string& path) = 0;
  // Every entry of a folder but "." and ".."; empty when it cannot be listed.
  virtual std::vector<DirEntry> ListFolder(const std::string& folder) = 0;
  // The same where only names and kinds are wanted (sizes may be left 0), for file systems
  // where sizes cost a look at each file.
  virtual std::vector<DirEntry> ListFolderNames(const std::string& folder) { return ListFolder(folder); }
  // Whether another program holds the file open to write it (a copy or a download in
  // progress). This one never knows of one.
  virtual bool BeingWritten(const std::string& path) {
    (void)path;
    return false;
  }
};

// Another file system seen through a stop request: once stop is set, every read and write
// fails (EFileError), so that work on a worker ends at its next look at a file.
class StoppableFileSystem : public IFileSystem {
 public:
  StoppableFileSystem(IFileSystem& inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}
  bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
  bool DirectoryExists(const std::string& path) override { return inner_.DirectoryExists(path); }
  std::optional<uint64_t> FileSize(const std::string& path) override { return inner_.FileSize(path); }
  std::optional<FileStamp> Stamp(const std::string& path) override { return inner_.Stamp(path); }
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override;
  std::unique_ptr<IFileReader> OpenRead(const std::string& path) override;
  void WriteFile(const std::string& path, const ChunkSource& chunks) override;
  std::unique_ptr<IFileWriter> OpenWrite(const std::string& path) override;
  void AppendFile(const std::string& path, const ChunkSource& chunks) override;
  void MoveReplace(const std::string& from, const std::string& to) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    return !stop_ && inner_.RenameNoReplace(from, to);
  }
  bool RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
  bool Copy(const std::string& from, const std::string& to, bool overwrite) override {
    return !stop_ && inner_.Copy(from, to, overwrite);
  }
  void CopyReplacing(const std::string& from, const std::string& to) override {
    Check(to);
    inner_.CopyReplacing(from, to);
  }
  void CreateDirectories(const std::string& path) override { inner_.CreateDirectories(path); }
  std::vector<DirEntry> ListFolder(const std::string& folder) override { return inner_.ListFolder(folder); }
  bool BeingWritten(const std::string& path) override { return inner_.BeingWritten(path); }

 private:
  void Check(const std::string& path) const;
  IFileSystem& inner_;
  const std::atomic<bool>& stop_;
};

// Writes a file through a temporary file beside it that is then moved over the old one,
// so a failure part-way (a full disk, a crash) leaves the previous file whole.
void WriteFileSafely(IFileSystem& fs, const std::string& path, const ChunkSource& chunks);
void WriteFileSafely(IFileSystem& fs, const std::string& path, const std::string& data);
// The same, but the file is put in place only when keep(), asked once it is written whole,
// says so; false when it did not (the temporary file is then removed).
bool WriteFileSafely(IFileSystem& fs, const std::string& path, const ChunkSource& chunks,
                     const std::function<bool()>& keep);
// The same for a file that write makes at chosen offsets (and Finish is called after it).
bool WriteFileSafelyAt(IFileSystem& fs, const std::string& path, const std::function<void(IFileWriter&)>& write,
                       const std::function<bool()>& keep);

// Replaces several files that must stay consistent with each other, all or none, also
// when the program is killed part-way: each is first written whole to "<path>.tmp"; only
// when every copy was written (and ready, when given, does not throw) is the commit record
// written, which decides for the new set; then the copies are moved over the old files,
// each old one copied to "<path>.old" first so that a replacement that fails can be
// undone, and the record is removed last. When anything fails, the old files stay (or
// come back) and this session's data is kept as "<path>.unsaved". After a kill,
// FinishInterruptedSave makes the set whole again.
struct FileToSave {
  std::string Path;
  std::string Data;
  ChunkSource Chunks = {};  // when given, written instead of Data (once)
};
struct SaveTogetherOutcome {
  std::vector<std::string> Errors;   // one per failed file, naming the file itself, never its copy
  std::vector<std::string> Unsaved;  // where the copies of this session's data were kept
  bool AnyReplaced = false;          // a replacement could not be undone
  bool Ok() const { return Errors.empty(); }
};
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kUnsavedSuffix = ".unsaved";
constexpr const char* kOldSuffix = ".old";
SaveTogetherOutcome SaveFilesTogether(IFileSystem& fs, const std::string& commitPath,
                                      const std::vector<FileToSave>& files, const std::function<void()>& ready = {});
// Run before the files of a set are read: with the commit record there, the replacement
// that was cut short is finished from the copies ("<path>.tmp"); without it, any file
// already replaced gets its old contents back ("<path>.old") and the copies go. Either
// way the set is whole, old or new, and no copy of ours is left.
void FinishInterruptedSave(IFileSystem& fs, const std::string& commitPath, const std::vector<std::string>& paths);

// Copies folder + name to the first free name "<name>.bak", "<name>.bak2", ... beside it
// and returns that name. Throws EFileError when no copy could be made.
std::string BackupFile(IFileSystem& fs, const std::string& folder, const std::string& name);

}  // namespace tap
