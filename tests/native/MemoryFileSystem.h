// An in-memory file system for the core's tests: Windows paths compared ignoring case,
// folders implied by the files in them, and failures that a test can switch on.
#pragma once

#include <map>
#include <set>
#include <string>

#include "model/FileSystem.h"
#include "model/Text.h"

namespace tap::test {

// Files live in one map under their lower-cased path, while folders and the failure switches are
// separate sets and flags that the overrides consult before touching the map. Tests set up state
// through Put and the public members, then run code against the IFileSystem interface and look at
// the result with Has and Get. Failures surface as they are declared by each method: some throw
// EFileError, others return false or nothing.
class MemoryFileSystem : public IFileSystem {
 public:
  struct File {
    std::string path;  // as first written
    std::string data;
  };
  std::map<std::string, File> files;  // key: lower-cased path
  std::set<std::string> folders;      // lower-cased, with trailing backslash
  // Tests fill this set and the three after it directly, and lookups use Key, so entries must be
  // lower-cased: "C:\A.txt" would not match "c:\a.txt".
  std::set<std::string> unreadable;   // paths whose reads fail
  std::set<std::string> unwritable;   // paths whose writes fail part-way
  std::set<std::string> locked;       // paths that cannot be replaced or removed
  std::set<std::string> writing;      // paths another program is writing
  bool failFolderCreation = false;
  bool failCopies = false;

  // Ignores the failure switches and adds no folder; writing an existing file again also replaces
  // its stored spelling.
  void Put(const std::string& path, const std::string& data) { files[Key(path)] = {path, data}; }
  bool Has(const std::string& path) const { return files.count(Key(path)) != 0; }
  // Throws std::out_of_range for a file that is not there, so callers check Has first.
  const std::string& Get(const std::string& path) const { return files.at(Key(path)).data; }

  bool FileExists(const std::string& path) override { return Has(path); }
  bool BeingWritten(const std::string& path) override { return writing.count(Key(path)) != 0; }
  // Looks at folders alone: a file put at "C:\d\a.txt" does not by itself make "C:\d" exist here.
  bool DirectoryExists(const std::string& path) override { return folders.count(Folder(path)) != 0; }
  std::optional<uint64_t> FileSize(const std::string& path) override {
    if (!Has(path)) return std::nullopt;
    return Get(path).size();
  }
  std::string ReadFile(const std::string& path, size_t maxBytes = SIZE_MAX) override {
    if (!Has(path) || unreadable.count(Key(path))) throw EFileError("Cannot open file \"" + path + "\".");
    // substr stops at the end of the data, so a maxBytes larger than the file returns all of it.
    return Get(path).substr(0, maxBytes);
  }
  using IFileSystem::WriteFile;
  void WriteFile(const std::string& path, const ChunkSource& chunks) override {
    std::string data;
    // An empty piece ends the data. Nothing is stored until the source is used up, so the source
    // may still read the old file.
    for (std::string_view piece = chunks(); !piece.empty(); piece = chunks()) data += piece;
    if (unwritable.count(Key(path))) {
      // The old contents are lost too: a failed write of 5 bytes leaves the first 2.
      Put(path, data.substr(0, data.size() / 2));  // a disk that filled up
      throw EFileError("Cannot write file \"" + path + "\".");
    }
    Put(path, data);
  }
  void MoveReplace(const std::string& from, const std::string& to) override {
    if (!Has(from) || locked.count(Key(to)) || locked.count(Key(from)))
      throw EFileError("Cannot replace file \"" + to + "\".");
    Put(to, Get(from));
    files.erase(Key(from));
  }
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    if (!Has(from) || Has(to) || locked.count(Key(from))) return false;
    Put(to, Get(from));
    files.erase(Key(from));
    return true;
  }
  bool RemoveFile(const std::string& path) override { return !locked.count(Key(path)) && files.erase(Key(path)) != 0; }
  bool Copy(const std::string& from, const std::string& to, bool overwrite) override {
    if (failCopies || !Has(from) || (!overwrite && Has(to))) return false;
    Put(to, Get(from));
    return true;
  }
  void CreateDirectories(const std::string& path) override {
    if (failFolderCreation) throw EFileError("Cannot create folder \"" + path + "\".");
    // Adds this folder alone, not its parents: "C:\a\b" adds "c:\a\b\" but not "c:\a\".
    folders.insert(Folder(path));
  }
  std::vector<DirEntry> ListFolder(const std::string& folder) override {
    std::vector<DirEntry> out;
    const std::string prefix = Folder(folder);
    // Another backslash after the prefix means the file lies deeper: listing "C:\d" takes
    // "c:\d\a.txt" and passes over "c:\d\x\a.txt".
    for (const auto& [key, file] : files)
      if (key.rfind(prefix, 0) == 0 && key.find('\\', prefix.size()) == std::string::npos)
        out.push_back({file.path.substr(prefix.size()), false, false, file.data.size()});
    // Stored folders end in a backslash, so in a direct subfolder the first one after the prefix
    // is the last character: "c:\d\x\" passes, "c:\d\x\y\" does not.
    for (const std::string& sub : folders)  // folders made are listed too (lower-cased)
      if (sub.size() > prefix.size() && sub.rfind(prefix, 0) == 0 && sub.find('\\', prefix.size()) == sub.size() - 1)
        out.push_back({sub.substr(prefix.size(), sub.size() - prefix.size() - 1), true});
    return out;
  }

 private:
  static std::string Key(const std::string& path) { return LowerAscii(path); }
  static std::string Folder(const std::string& path) {
    std::string k = Key(path);
    // The closing backslash keeps "c:\d" from matching "c:\data\a.txt" as a prefix.
    if (k.empty() || k.back() != '\\') k += '\\';
    return k;
  }
};

}  // namespace tap::test
