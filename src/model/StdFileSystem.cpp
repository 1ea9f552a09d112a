/*
 * Serves file and folder operations on the real disk through C stdio for contents and
 * std::filesystem for names, sizes and listings. Each path goes through Native first, while error
 * texts quote it as the caller wrote it. Opening, reading, writing, replacing and creating folders
 * throw EFileError on failure; queries, removal, copying and RenameNoReplace answer false or
 * nothing instead, and a listing just ends early. Open files are held by owning pointers, so a
 * throw still closes them. Code that writes closes the file itself, to learn whether the last
 * bytes arrived.
 */
#include "model/StdFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace tap {

namespace fs = std::filesystem;

namespace {

// Off Windows a backslash is an ordinary character in a name, so "data\a.cfg" must become
// "data/a.cfg" to be found in its folder.
fs::path Native(const std::string& path) {
  std::string p = path;
#if !defined(_WIN32)
  for (char& c : p)
    if (c == '\\') c = '/';
#endif
  return fs::path(p);
}

// The reason comes from errno, so call this straight after the stdio call that failed, before
// another call can change it. The message is built before unwinding closes the file.
[[noreturn]] void Fail(const char* what, const std::string& path) {
  throw EFileError(std::string("Cannot ") + what + " file \"" + path + "\". " + std::strerror(errno));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The size of an open file, without looking its name up again.
std::optional<uint64_t> OpenFileSize(std::FILE* f) {
#ifdef _WIN32
  struct _stati64 st;
  if (_fstati64(_fileno(f), &st) != 0) return std::nullopt;
#else
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return std::nullopt;
#endif
  return static_cast<uint64_t>(st.st_size);
}

// Windows' plain fseek takes a 32-bit long, which would stop at 2 GB, hence the wide variants.
bool Seek(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<int64_t>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

namespace {
class StdFileReader : public IFileReader {
 public:
  StdFileReader(std::FILE* f, uint64_t size, std::string path) : f_(f), size_(size), path_(std::move(path)) {}
  uint64_t Size() const override { return size_; }
  // Seeks before each read, so calls may come in any order. Seek and read share one file position,
  // so two threads must not use one reader at once. The count may be less than n: with 10 bytes in
  // the file, offset 8 and n 4 give 2, and offset 10 gives 0.
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset >= size_) return 0;
    if (!Seek(f_.get(), offset)) Fail("read", path_);
    const size_t got = std::fread(buffer, 1, n, f_.get());
    if (got < n && std::ferror(f_.get())) Fail("read", path_);
    return got;
  }

 private:
  std::unique_ptr<std::FILE, FileCloser> f_;
  uint64_t size_;
  std::string path_;
};
}  // namespace

std::unique_ptr<IFileReader> StdFileSystem::OpenRead(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Native(path).string().c_str(), "rb"));
  if (!f) Fail("open", path);
  const auto size = OpenFileSize(f.get());
  if (!size) Fail("read", path);
  return std::make_unique<StdFileReader>(f.release(), *size, path);
}

bool StdFileSystem::FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(Native(path), ec);
}

bool StdFileSystem::DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(Native(path), ec);
}

std::optional<uint64_t> StdFileSystem::FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(Native(path), ec);
  if (ec) return std::nullopt;
  return size;
}

std::optional<FileStamp> StdFileSystem::Stamp(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(Native(path), ec);
  if (ec) return std::nullopt;
  const auto time = fs::last_write_time(Native(path), ec);
  if (ec) return std::nullopt;
  // The time is in ticks of the library's file clock, whose epoch and unit vary between libraries:
  // good for telling whether a file changed, not as a date.
  return FileStamp{size, static_cast<int64_t>(time.time_since_epoch().count())};
}

std::string StdFileSystem::ReadFile(const std::string& path, size_t maxBytes) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Native(path).string().c_str(), "rb"));
  if (!f) Fail("open", path);
  // An unknown size counts as 0 and leaves all the reading to the loop below.
  std::string data(static_cast<size_t>(std::min<uint64_t>(OpenFileSize(f.get()).value_or(0), maxBytes)), '\0');
  size_t have = std::fread(data.data(), 1, data.size(), f.get());
  // The file may have grown since its size was taken, or told none: the rest comes in
  // pieces, so that a file read whole costs its size once (an empty one included).
  char piece[64 * 1024];
  // Entered only when the first read got all it asked for; a file that shrank skips it and is
  // trimmed by the resize. With a told size of 0 and 100 bytes present, one pass appends 100 and
  // the next gets 0 and stops.
  while (have == data.size() && have < maxBytes && !std::ferror(f.get())) {
    const size_t got = std::fread(piece, 1, std::min(sizeof piece, maxBytes - have), f.get());
    if (got == 0) break;
    data.append(piece, got);
    have += got;
  }
  if (std::ferror(f.get())) Fail("read", path);
  data.resize(have);
  return data;
}

// Asks for pieces until an empty one comes. Opening empties an existing file, so a failure midway
// leaves only what was written by then.
void StdFileSystem::WriteFile(const std::string& path, const ChunkSource& chunks) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Native(path).string().c_str(), "wb"));
  if (!f) Fail("create", path);
  for (std::string_view data = chunks(); !data.empty(); data = chunks())
    if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size()) Fail("write", path);
  // Buffered bytes may reach the disk only here, so a full disk can first show in this result. The
  // release keeps the pointer from closing the file a second time.
  if (std::fclose(f.release()) != 0) Fail("write", path);
}

namespace {
class StdFileWriter : public IFileWriter {
 public:
  StdFileWriter(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {
    // Each write is a piece of its own at its own place: no buffer to fill first.
    std::setvbuf(f_.get(), nullptr, _IONBF, 0);
  }
  void WriteAt(uint64_t offset, std::string_view data) override {
    if (!Seek(f_.get(), offset) || std::fwrite(data.data(), 1, data.size(), f_.get()) != data.size())
      Fail("write", path_);
  }
  // Must be the last call, since the file is gone afterwards. A writer destroyed without it still
  // closes its file, but a failure to close goes unreported.
  void Finish() override {
    if (std::fclose(f_.release()) != 0) Fail("write", path_);
  }

 private:
  std::unique_ptr<std::FILE, FileCloser> f_;
  std::string path_;
};
}  // namespace

std::unique_ptr<IFileWriter> StdFileSystem::OpenWrite(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Native(path).string().c_str(), "wb"));
  if (!f) Fail("create", path);
  return std::make_unique<StdFileWriter>(f.release(), path);
}

void StdFileSystem::AppendFile(const std::string& path, const ChunkSource& chunks) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Native(path).string().c_str(), "ab"));
  if (!f) Fail("open", path);
  for (std::string_view data = chunks(); !data.empty(); data = chunks())
    if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size()) Fail("write", path);
  if (std::fclose(f.release()) != 0) Fail("write", path);
}

void StdFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(Native(from), Native(to), ec);
  if (ec) throw EFileError("Cannot replace file \"" + to + "\". " + ec.message());
}

bool StdFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  // Checked, then renamed: this file system serves the tools and tests; the program's own
  // makes the check and the rename one step.
  std::error_code ec;
  // A target that cannot be examined counts as taken.
  if (fs::exists(Native(to), ec) || ec) return false;
  fs::rename(Native(from), Native(to), ec);
  return !ec;
}

bool StdFileSystem::RemoveFile(const std::string& path) {
  std::error_code ec;
  // False also when there was no such file.
  return fs::remove(Native(path), ec);
}

bool StdFileSystem::Copy(const std::string& from, const std::string& to, bool overwrite) {
  std::error_code ec;
  // Without overwrite an existing target is an error to copy_file, so the result is false and the
  // target stays as it was.
  const auto opts = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(Native(from), Native(to), opts, ec) && !ec;
}

void StdFileSystem::CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(Native(path), ec);
  if (ec) throw EFileError("Cannot create folder \"" + path + "\". " + ec.message());
}

namespace {
std::vector<DirEntry> List(const fs::path& folder, bool sizes) {
  std::vector<DirEntry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error on the way ends it with the
  // entries found so far. Errors about a single entry go to e, so they do not stop the loop.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    DirEntry entry{it->path().filename().string(), it->is_directory(e), it->is_symlink(e), 0};
    // Names alone spare a size query per file; Size then stays 0, as it does for folders.
    if (sizes && !entry.IsDirectory) entry.Size = it->file_size(e);
    out.push_back(std::move(entry));
  }
  return out;
}
}  // namespace

std::vector<DirEntry> StdFileSystem::ListFolder(const std::string& folder) { return List(Native(folder), true); }

std::vector<DirEntry> StdFileSystem::ListFolderNames(const std::string& folder) { return List(Native(folder), false); }

}  // namespace tap
