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
  const std::string temp = path + kTempSuffix;
  try {
    fs.WriteFile(temp, chunks);
    fs.MoveReplace(temp, path);
  } catch (const EFileError&) {
    fs.RemoveFile(temp);
    throw;
  }
}

namespace {
// A message about the temporary copy, told of the file it stands for.
std::string AboutTheFile(std::string message, const std::string& temp, const std::string& path) {
  for (size_t at = message.find(temp); at != std::string::npos; at = message.find(temp, at + path.size()))
    message.replace(at, temp.size(), path);
  return message;
}
}  // namespace

SaveTogetherOutcome SaveFilesTogether(IFileSystem& fs, const std::vector<FileToSave>& files,
                                      const std::function<void()>& ready) {
  SaveTogetherOutcome out;
  std::vector<bool> written(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string temp = files[i].Path + kTempSuffix;
    try {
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
  // Replace every file, or keep the copies under a name that says they were not saved.
  // A replacement that still fails keeps its copy the same way.
  const bool replace = out.Ok();
  for (size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    const std::string& path = files[i].Path;
    const std::string temp = path + kTempSuffix;
    if (replace) {
      try {
        fs.MoveReplace(temp, path);
        out.AnyReplaced = true;
        continue;
      } catch (const EFileError& e) {
        out.Errors.push_back(AboutTheFile(e.what(), temp, path));
      }
    }
    try {
      fs.MoveReplace(temp, path + kUnsavedSuffix);
      out.Unsaved.push_back(path + kUnsavedSuffix);
    } catch (const EFileError&) {
      fs.RemoveFile(temp);
    }
  }
  return out;
}

}  // namespace tap
