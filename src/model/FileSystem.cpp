/*
 * Supplies the in-memory fallbacks a file system gets when it has no streaming of its own, a
 * wrapper that breaks off work once a stop flag is set, and the saving routines built on both.
 * Contents travel as a ChunkSource, pulled piece by piece until an empty one. Single saves go
 * through a temporary copy that replaces the file at the end. Saves of several files add old
 * copies and a commit record, whose existence tells FinishInterruptedSave whether to complete the
 * new set or restore the old one; both must be given the same commit path and the same files.
 */
#include "model/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace tap {

namespace {
// The source refers to data without copying it, so the string must outlive every call of the
// source. Empty data ends it at the first call.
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

size_t MemoryFileReader::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= data_.size()) return 0;
  // The check above keeps the subtraction from wrapping. With 10 bytes held, asking for 4 at
  // offset 8 gives 2.
  const size_t count = std::min<uint64_t>(n, data_.size() - offset);
  std::memcpy(buffer, data_.data() + offset, count);
  return count;
}

namespace {
// A reader that owns the bytes it reads.
class OwningFileReader : public IFileReader {
 public:
  // The reader is built on the member, as the parameter has been moved from by then. Members are
  // initialised in the order they are declared, so data_ must stay above reader_.
  explicit OwningFileReader(std::string data) : data_(std::move(data)), reader_(data_) {}
  uint64_t Size() const override { return reader_.Size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override { return reader_.ReadAt(offset, buffer, n); }

 private:
  std::string data_;
  MemoryFileReader reader_;
};
}  // namespace

std::unique_ptr<IFileReader> MakeMemoryFileReader(std::string data) {
  return std::make_unique<OwningFileReader>(std::move(data));
}

// Reads the whole file at once, so the reader keeps showing the contents as they were at opening,
// and costs memory for all of them.
std::unique_ptr<IFileReader> IFileSystem::OpenRead(const std::string& path) {
  return MakeMemoryFileReader(ReadFile(path));
}

namespace {
// Gathers the writes in memory and hands them to WriteFile in Finish; a writer dropped before that
// leaves the file as it was.
class HeldFileWriter : public IFileWriter {
 public:
  HeldFileWriter(IFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  void WriteAt(uint64_t offset, std::string_view data) override {
    // Writes may come in any order and overlap. A gap is filled with zero bytes: a first write of
    // 4 bytes at offset 8 makes 12 bytes, the first 8 of them zero.
    if (offset + data.size() > bytes_.size()) bytes_.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  void Finish() override { fs_.WriteFile(path_, bytes_); }

 private:
  IFileSystem& fs_;
  std::string path_;
  std::string bytes_;
};
}  // namespace

std::unique_ptr<IFileWriter> IFileSystem::OpenWrite(const std::string& path) {
  return std::make_unique<HeldFileWriter>(*this, path);
}

// Rewrites the file with the pieces added, a missing file counting as empty. All pieces are
// gathered before the write, so a source that throws leaves the file untouched.
void IFileSystem::AppendFile(const std::string& path, const ChunkSource& chunks) {
  std::string data = FileExists(path) ? ReadFile(path) : std::string();
  for (std::string_view piece = chunks(); !piece.empty(); piece = chunks()) data += piece;
  WriteFile(path, data);
}

// A stop is thrown as EFileError, so it unwinds through the same handlers as a failed file
// operation, and those remove temporary copies.
void StoppableFileSystem::Check(const std::string& path) const {
  if (stop_) throw EFileError("Stopped before \"" + path + "\" was done with.");
}

std::string StoppableFileSystem::ReadFile(const std::string& path, size_t maxBytes) {
  Check(path);
  return inner_.ReadFile(path, maxBytes);
}

std::unique_ptr<IFileReader> StoppableFileSystem::OpenRead(const std::string& path) {
  class Reader : public IFileReader {
   public:
    Reader(std::unique_ptr<IFileReader> inner, const StoppableFileSystem& fs, std::string path)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path)) {}
    uint64_t Size() const override { return inner_->Size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
      // Checked at each read, so a long decode ends at its next read and not only at the next
      // file. The reader refers to the file system, which must outlive it.
      fs_.Check(path_);
      return inner_->ReadAt(offset, buffer, n);
    }
    bool Stopped() const override { return fs_.stop_; }

   private:
    std::unique_ptr<IFileReader> inner_;
    const StoppableFileSystem& fs_;
    std::string path_;
  };
  Check(path);
  return std::make_unique<Reader>(inner_.OpenRead(path), *this, path);
}

void StoppableFileSystem::WriteFile(const std::string& path, const ChunkSource& chunks) {
  Check(path);
  // The check runs before each piece is asked for, including the call that would return the empty
  // last one, so a stop during the final piece still fails the write.
  inner_.WriteFile(path, [&]() {
    Check(path);
    return chunks();
  });
}

std::unique_ptr<IFileWriter> StoppableFileSystem::OpenWrite(const std::string& path) {
  class Writer : public IFileWriter {
   public:
    Writer(std::unique_ptr<IFileWriter> inner, const StoppableFileSystem& fs, std::string path)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path)) {}
    void WriteAt(uint64_t offset, std::string_view data) override {
      fs_.Check(path_);
      inner_->WriteAt(offset, data);
    }
    void Finish() override {
      fs_.Check(path_);
      inner_->Finish();
    }

   private:
    std::unique_ptr<IFileWriter> inner_;
    const StoppableFileSystem& fs_;
    std::string path_;
  };
  Check(path);
  return std::make_unique<Writer>(inner_.OpenWrite(path), *this, path);
}

void StoppableFileSystem::AppendFile(const std::string& path, const ChunkSource& chunks) {
  Check(path);
  inner_.AppendFile(path, [&]() {
    Check(path);
    return chunks();
  });
}

void StoppableFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  // Names the destination, since the source is usually a temporary copy. Once begun, the move is
  // not interrupted.
  Check(to);
  inner_.MoveReplace(from, to);
}

void IFileSystem::CopyReplacing(const std::string& from, const std::string& to) {
  if (!Copy(from, to, true)) throw EFileError("Cannot copy file \"" + from + "\".");
}

// Tells versions apart by size alone, the stamp's second number staying 0; a file without a size
// has no stamp.
std::optional<FileStamp> IFileSystem::Stamp(const std::string& path) {
  const auto size = FileSize(path);
  if (!size) return std::nullopt;
  return FileStamp{*size, 0};
}

namespace {
// A message about the temporary copy, told of the file it stands for.
std::string AboutTheFile(std::string message, const std::string& temp, const std::string& path) {
  // The search resumes after the inserted path, so text just put in is not examined again.
  for (size_t at = message.find(temp); at != std::string::npos; at = message.find(temp, at + path.size()))
    message.replace(at, temp.size(), path);
  return message;
}
}  // namespace

void WriteFileSafely(IFileSystem& fs, const std::string& path, const std::string& data) {
  WriteFileSafely(fs, path, Whole(data));
}

void WriteFileSafely(IFileSystem& fs, const std::string& path, const ChunkSource& chunks) {
  WriteFileSafely(fs, path, chunks, [] { return true; });
}

namespace {
// The file itself is untouched until the move. Whatever is thrown before that, by the writing, by
// the chunk source or by keep, removes the temporary copy and goes on to the caller.
bool WriteTempThenMove(IFileSystem& fs, const std::string& path, const std::function<void(const std::string&)>& write,
                       const std::function<bool()>& keep) {
  const std::string temp = path + kTempSuffix;
  try {
    write(temp);
    // Asked when the copy is complete and before the file is replaced: the last moment to turn
    // back. A refusal is reported as false, not as an error.
    if (!keep()) {
      fs.RemoveFile(temp);
      return false;
    }
    fs.MoveReplace(temp, path);
    return true;
  } catch (const EFileError& e) {
    fs.RemoveFile(temp);
    throw EFileError(AboutTheFile(e.what(), temp, path));  // the user knows the file, not our copy
  } catch (...) {
    fs.RemoveFile(temp);
    throw;
  }
}
}  // namespace

bool WriteFileSafely(IFileSystem& fs, const std::string& path, const ChunkSource& chunks,
                     const std::function<bool()>& keep) {
  return WriteTempThenMove(fs, path, [&](const std::string& temp) { fs.WriteFile(temp, chunks); }, keep);
}

bool WriteFileSafelyAt(IFileSystem& fs, const std::string& path, const std::function<void(IFileWriter&)>& write,
                       const std::function<bool()>& keep) {
  return WriteTempThenMove(
      fs, path,
      [&](const std::string& temp) {
        const std::unique_ptr<IFileWriter> file = fs.OpenWrite(temp);
        write(*file);
        // Must come before the return: a writer may hold everything until Finish, and the move
        // that follows needs the complete copy. The writer is destroyed on leaving, so before the
        // move too.
        file->Finish();
      },
      keep);
}

// Writes every new copy, then the commit record, then replaces the files in order. If the second
// of three cannot be replaced, the first gets its old contents back and all three new versions are
// kept under the unsaved suffix where possible.
SaveTogetherOutcome SaveFilesTogether(IFileSystem& fs, const std::string& commitPath,
                                      const std::vector<FileToSave>& files, const std::function<void()>& ready) {
  SaveTogetherOutcome out;
  std::vector<bool> written(files.size(), false);
  // Goes on after a failure, so that all errors are collected and the copies that did succeed can
  // be kept for the user.
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string temp = files[i].Path + kTempSuffix;
    try {
      if (files[i].Chunks)
        fs.WriteFile(temp, files[i].Chunks);
      else
        fs.WriteFile(temp, files[i].Data);
      written[i] = true;
    } catch (const EFileError& e) {
      fs.RemoveFile(temp);
      out.Errors.push_back(AboutTheFile(e.what(), temp, files[i].Path));
    }
  }
  if (out.Ok() && ready) {
    try {
      ready();
    } catch (const EFileError& e) {
      out.Errors.push_back(e.what());
    }
  }
  // Every copy is whole: from here on the new set is the one a kill must lead to.
  bool failed = !out.Ok();
  if (!failed) {
    try {
      // Only the record's existence matters later, not its text. Written before the first
      // replacement, it makes a kill halfway lead forward to the new set.
      WriteFileSafely(fs, commitPath, "Tapestrel: the files beside this one are being replaced.\r\n");
    } catch (const EFileError& e) {
      out.Errors.push_back(e.what());
      failed = true;
    }
  }
  // Replace the files one by one, each old one copied aside first; when one cannot be
  // replaced (another program holds it), those already replaced get their old contents
  // back, so the files never disagree with each other.
  std::vector<size_t> replaced;
  std::vector<bool> existed(files.size(), false);
  for (size_t i = 0; i < files.size() && !failed; ++i) {
    const std::string& path = files[i].Path;
    const std::string temp = path + kTempSuffix;
    try {
      existed[i] = fs.FileExists(path);
      if (existed[i]) fs.CopyReplacing(path, path + kOldSuffix);
      fs.MoveReplace(temp, path);
      replaced.push_back(i);
    } catch (const EFileError& e) {
      out.Errors.push_back(AboutTheFile(e.what(), temp, path));
      failed = true;
    }
  }
  if (failed) {
    // The old set it is, from now on also after a kill: the record goes before anything
    // is put back.
    if (fs.FileExists(commitPath) && !fs.RemoveFile(commitPath)) out.AnyReplaced = true;
    // Keeps a new version that could not be saved under its own name, and lists it only if that
    // worked. A replaced file is copied, as putting the old one back still needs its path; a
    // leftover temporary copy is simply moved.
    auto keepUnsaved = [&](const std::string& from, const std::string& path, bool move) {
      const std::string unsaved = path + kUnsavedSuffix;
      try {
        if (move)
          fs.MoveReplace(from, unsaved);
        else if (!fs.Copy(from, unsaved, true))
          return;
        out.Unsaved.push_back(unsaved);
      } catch (const EFileError&) {
        fs.RemoveFile(from);
      }
    };
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
      const std::string& path = files[*it].Path;
      keepUnsaved(path, path, false);
      try {
        if (existed[*it])
          fs.MoveReplace(path + kOldSuffix, path);
        else if (!fs.RemoveFile(path))
          out.AnyReplaced = true;
      } catch (const EFileError&) {
        out.AnyReplaced = true;
      }
    }
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string temp = files[i].Path + kTempSuffix;
      // Skips copies that were never completed, and those already moved into place, which the loop
      // above has dealt with.
      if (written[i] && fs.FileExists(temp)) keepUnsaved(temp, files[i].Path, true);
    }
  }
  // The old copies go before the record: with the record gone and an old copy left, a
  // later start would put the old contents back.
  for (const FileToSave& f : files) fs.RemoveFile(f.Path + kOldSuffix);
  if (!failed) fs.RemoveFile(commitPath);
  return out;
}

// With the record present, a remaining temporary copy marks a file not yet replaced, and it is
// moved in; a file without one already has its new contents. Without the record, old copies go
// back and temporary ones are discarded.
void FinishInterruptedSave(IFileSystem& fs, const std::string& commitPath, const std::vector<std::string>& paths) {
  fs.RemoveFile(commitPath + kTempSuffix);  // a record never completed decided nothing
  if (fs.FileExists(commitPath)) {
    for (const std::string& path : paths)
      if (fs.FileExists(path + kTempSuffix)) fs.MoveReplace(path + kTempSuffix, path);
    for (const std::string& path : paths) fs.RemoveFile(path + kOldSuffix);
    // Removed last: if a move above throws or the program is killed, the next call still finds the
    // record and continues forward.
    fs.RemoveFile(commitPath);
    return;
  }
  for (const std::string& path : paths) {
    if (fs.FileExists(path + kOldSuffix)) fs.MoveReplace(path + kOldSuffix, path);
    fs.RemoveFile(path + kTempSuffix);
  }
}

// Returns the copy's name without the folder, which must end in its separator. With ".bak" and
// ".bak2" taken, the copy becomes ".bak3"; a failed copy ends the search at once, and the last
// number tried is 999.
std::string BackupFile(IFileSystem& fs, const std::string& folder, const std::string& name) {
  const std::string source = folder + name;
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = name + ".bak" + (n == 1 ? "" : std::to_string(n));
    if (fs.FileExists(folder + copy)) continue;
    if (fs.Copy(source, folder + copy, false)) return copy;
    break;
  }
  throw EFileError("Cannot make a backup copy of \"" + source + "\".");
}

}  // namespace tap
