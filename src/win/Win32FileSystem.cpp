/*
 * Carries out file operations on UTF-8 paths through the wide Win32 calls, passing each path
 * through LongPath first. Failures take two routes: queries, renames, deletes and the plain copy
 * report them in the return value, while reading, writing, replacing and folder creation throw
 * EFileError by way of Fail or directly. File handles mostly sit in a small owning wrapper, so a
 * throw still closes them. A new file is flushed before its write counts as done, and MoveReplace
 * can then put it in place of the old one. OpenRead and OpenWrite hand the handle over to an
 * object that works at explicit offsets.
 */
#include "win/Win32FileSystem.h"

#include <windows.h>

#include "model/Paths.h"
#include "win/Win32Util.h"

namespace tap::win {

namespace {

// The default argument is evaluated at the call, before the message is built, so no other system
// call may come between the failing one and Fail.
[[noreturn]] void Fail(const char* what, const std::string& path, DWORD code = GetLastError()) {
  throw EFileError(std::string("Cannot ") + what + " file \"" + path + "\". " + ErrorText(code));
}

// Sole owner of a file handle, with INVALID_HANDLE_VALUE, the failure result of CreateFileW, as
// its empty state.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  // Gives up ownership without closing; whoever took the value from get() must close it.
  void release() { h_ = INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD Attributes(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()); }

}  // namespace

bool Win32FileSystem::FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before a single bit is
  // tested; otherwise a missing path would look like a folder.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::BeingWritten(const std::string& path) {
  // Opening it while refusing to share writing fails exactly while a writer holds it.
  HANDLE h = CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Other failures, such as a missing file, count as not being written.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return false;
}

bool Win32FileSystem::DirectoryExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<uint64_t> Win32FileSystem::FileSize(const std::string& path) {
  // Sharing everything lets the size be read while another program writes, renames or deletes the
  // file.
  Handle f(CreateFileW(LongPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  if (!f.valid() || !GetFileSizeEx(f.get(), &size)) return std::nullopt;
  return static_cast<uint64_t>(size.QuadPart);
}

std::optional<FileStamp> Win32FileSystem::Stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // Both values arrive as 32-bit halves, widened before the shift: high 1 and low 5 give
  // 4294967301. The time stays in the raw FILETIME count.
  return FileStamp{
      uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
      static_cast<int64_t>(uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime)};
}

std::string Win32FileSystem::ReadFile(const std::string& path, size_t maxBytes) {
  Handle f(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f.valid()) Fail("open", path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.get(), &size)) Fail("read", path);
  // A longer file is cut to maxBytes without an error: 10 bytes with a maxBytes of 4 yield the
  // first 4. The size limit below applies to this reduced count, so the start of a huge file can
  // still be read.
  const uint64_t want = static_cast<uint64_t>(size.QuadPart) < maxBytes ? size.QuadPart : maxBytes;
  if (want > 0x7FFFFFFF) throw EFileError("Cannot read file \"" + path + "\". It is too large.");
  std::string data(static_cast<size_t>(want), '\0');
  size_t have = 0;
  while (have < data.size()) {
    DWORD got = 0;
    // The leading :: is needed, as the member function of the same name hides the system's.
    if (!::ReadFile(f.get(), data.data() + have, static_cast<DWORD>(data.size() - have), &got, nullptr))
      Fail("read", path);
    if (got == 0) break;  // the file shrank meanwhile
    have += got;
  }
  // Drops the zero bytes that were reserved but never filled.
  data.resize(have);
  return data;
}

namespace {
// Reads at explicit offsets, so calls may come in any order. The size is the one found at opening
// and does not follow later growth.
class Win32FileReader : public IFileReader {
 public:
  Win32FileReader(HANDLE f, uint64_t size, std::string path) : f_(f), size_(size), path_(std::move(path)) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset >= size_) return 0;
    size_t have = 0;
    while (have < n) {
      OVERLAPPED at{};  // a synchronous read at this offset
      at.Offset = static_cast<DWORD>(offset + have);
      // Offset 5368709120 (5 GiB) splits into a high half of 1 and a low half of 1073741824.
      at.OffsetHigh = static_cast<DWORD>((offset + have) >> 32);
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(n - have, 1 << 20));
      if (!::ReadFile(f_.get(), static_cast<char*>(buffer) + have, want, &got, &at)) {
        // With an explicit offset, a read at the end of the file fails with this code instead of
        // succeeding with 0 bytes. It ends the loop, and the caller gets a short count.
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        Fail("read", path_);
      }
      if (got == 0) break;
      have += got;
    }
    return have;
  }

 private:
  Handle f_;
  uint64_t size_;
  std::string path_;
};
}  // namespace

std::unique_ptr<IFileReader> Win32FileSystem::OpenRead(const std::string& path) {
  Handle f(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) Fail("open", path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.get(), &size)) Fail("read", path);
  auto reader = std::make_unique<Win32FileReader>(f.get(), static_cast<uint64_t>(size.QuadPart), path);
  // Only after the reader exists does this wrapper let go: if make_unique throws, the handle is
  // still closed here, and afterwards it is not closed twice.
  f.release();
  return reader;
}

namespace {
// An empty chunk ends the input, so a source must not return one midway. Each view has to stay
// valid until the next call of chunks.
void WriteAll(HANDLE f, const std::string& path, const ChunkSource& chunks) {
  for (std::string_view data = chunks(); !data.empty(); data = chunks()) {
    size_t done = 0;
    while (done < data.size()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1 << 20));
      // Zero bytes written counts as a failure, or the loop would never end.
      if (!::WriteFile(f, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) Fail("write", path);
      done += wrote;
    }
  }
}
}  // namespace

// CREATE_ALWAYS empties an existing file at once, so keeping the old content on failure takes
// writing under another name and then MoveReplace. Sharing is 0: nobody else can open the file
// meanwhile.
void Win32FileSystem::WriteFile(const std::string& path, const ChunkSource& chunks) {
  Handle f(
      CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) Fail("create", path);
  WriteAll(f.get(), path, chunks);
  // On disk before it replaces the old file, so a power cut cannot leave an empty file.
  if (!FlushFileBuffers(f.get())) Fail("write", path);
}

namespace {
class Win32FileWriter : public IFileWriter {
 public:
  Win32FileWriter(HANDLE f, std::string path) : f_(f), path_(std::move(path)) {}
  void WriteAt(uint64_t offset, std::string_view data) override {
    for (size_t done = 0; done < data.size();) {
      OVERLAPPED at{};  // a synchronous write at this offset
      at.Offset = static_cast<DWORD>(offset + done);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1 << 20));
      if (!::WriteFile(f_.get(), data.data() + done, chunk, &wrote, &at) || wrote == 0) Fail("write", path_);
      done += wrote;
    }
  }
  void Finish() override {
    // On disk before it replaces the old file, as a file written in order is.
    if (!FlushFileBuffers(f_.get())) Fail("write", path_);
    const HANDLE f = f_.get();
    // Released before closing, so that a failed CloseHandle, which throws, is not followed by a
    // second close in the destructor.
    f_.release();
    if (!CloseHandle(f)) Fail("write", path_);
  }

 private:
  Handle f_;
  std::string path_;
};
}  // namespace

std::unique_ptr<IFileWriter> Win32FileSystem::OpenWrite(const std::string& path) {
  Handle f(
      CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) Fail("create", path);
  auto writer = std::make_unique<Win32FileWriter>(f.get(), path);
  f.release();
  return writer;
}

// Creates the file if absent. With FILE_APPEND_DATA alone, the system puts each write at the
// current end.
void Win32FileSystem::AppendFile(const std::string& path, const ChunkSource& chunks) {
  // Readers of the file may keep it open meanwhile.
  Handle f(CreateFileW(LongPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) Fail("open", path);
  WriteAll(f.get(), path, chunks);
}

void Win32FileSystem::MoveReplace(const std::string& from, const std::string& to) {
  // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails rather than turning into
  // a copy.
  if (!MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail("replace", to);
}

bool Win32FileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  return MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), 0) != FALSE;
}

bool Win32FileSystem::RemoveFile(const std::string& path) { return ::DeleteFileW(LongPath(path).c_str()) != 0; }

bool Win32FileSystem::Copy(const std::string& from, const std::string& to, bool overwrite) {
  // The system's flag means "fail if it exists", hence the inversion.
  return ::CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), overwrite ? FALSE : TRUE) != 0;
}

void Win32FileSystem::CopyReplacing(const std::string& from, const std::string& to) {
  if (!::CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), FALSE)) Fail("copy", from);
}

void Win32FileSystem::CreateDirectories(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty() || DirectoryExists(p)) return;
  const size_t sep = p.find_last_of('\\');
  // Parents come first. For "C:\a\b" this recurses into "C:\a", where the colon before the
  // separator stops it from trying the drive; a double backslash stops it likewise at a network
  // path's start.
  if (sep != std::string::npos && sep > 0 && p[sep - 1] != ':' && p[sep - 1] != '\\')
    CreateDirectories(p.substr(0, sep));
  // Another program may create the folder after the check above, so that case is no error.
  if (!CreateDirectoryW(LongPath(p).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    throw EFileError("Cannot create folder \"" + path + "\". " + ErrorText(GetLastError()));
}

std::vector<DirEntry> Win32FileSystem::ListFolder(const std::string& folder) {
  std::vector<DirEntry> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW(LongPath(IncludeBackslash(folder) + "*").c_str(), FindExInfoBasic, &fd,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A folder that cannot be listed gives the same empty result as one without entries.
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring wide = fd.cFileName;
    if (wide == L"." || wide == L"..") continue;
    DirEntry e;
    e.Name = FromWide(wide);
    // A name that does not survive the round trip through UTF-8 is flagged, since a path built
    // from Name would not lead back to that entry.
    e.NameLost = ToWide(e.Name) != wide;
    e.IsDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.IsReparsePoint = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.Size = uint64_t{fd.nFileSizeHigh} << 32 | fd.nFileSizeLow;
    out.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

}  // namespace tap::win
