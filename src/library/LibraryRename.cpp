// Renaming one background or a batch of them.
#include "library/LibraryLogic.h"

#include <optional>
#include <string>
#include <vector>

#include "model/BGInfo.h"
#include "model/Text.h"

namespace tap {

// Renames picture files on disk and then makes their records follow. A single rename takes a typed
// title, a batch builds numbered names from a base; both keep the file's folder and extension. The
// disk rename comes first and the record changes only once it succeeds, so a failed rename leaves
// the record naming the old file.
const char* const kForbiddenNameChars = "\\/:*?\"<>|";

bool IsValidFileName(std::string_view name) {
  return name.find_first_of(kForbiddenNameChars) == std::string_view::npos;
}

std::string NumberedName(int64_t number, int digits, std::string_view base) {
  std::string num = std::to_string(number);
  // Pads but never cuts: with digits 3, 7 gives "007" and 1234 stays "1234".
  if (static_cast<int>(num.size()) < digits) num.insert(0, static_cast<size_t>(digits) - num.size(), '0');
  std::string out;
  for (char c : base)
    if (c == '#')
      out += num;
    else
      out += c;
  return out;
}

bool RenameBackground(TBGItem& item, std::string_view answer, IFileSystem& fs, std::string& error) {
  error.clear();
  const std::string name(TrimBlanks(answer));
  // False with error still empty means there is nothing to tell the user. A change of letter case
  // alone ends here too.
  if (name.empty() || SameTextAscii(name, item.Title())) return false;
  const std::string old = item.FileName;
  if (!IsValidFileName(name)) {
    error = Format("Cannot rename \"%s\".\rA filename cannot contain any of the following characters: %s", old.c_str(),
                   kForbiddenNameChars);
    return false;
  }
  const std::string target = FileFolder(old) + name + FileExtension(old);
  if (fs.FileExists(target)) {
    error = Format("Cannot rename \"%s\".\rA file with the name you specified already exists.", old.c_str());
    return false;
  }
  if (!fs.RenameNoReplace(old, target)) {
    error = Format(
        "Cannot rename \"%s\".\r\rReasons may include: \r  - The file is in use;\r  - The file does not exist on disk.",
        old.c_str());
    return false;
  }
  // The lock is taken only now, so it is not held during the disk work.
  RecordsLock lock;
  item.FileName = target;
  UpdateBGTexts(item);
  return true;
}

std::optional<std::string> BatchBaseProblem(std::string_view base) {
  if (!IsValidFileName(base))
    return Format("The base name you specified cannot contain the following characters:\r\r        %s",
                  kForbiddenNameChars);
  const size_t first = base.find('#');
  if (first == std::string_view::npos) return std::string("The base name you specified must contain one # symbol.");
  if (base.find('#', first + 1) != std::string_view::npos)
    return std::string("The base name you specified cannot contain more than one # symbol.");
  return std::nullopt;
}

std::vector<std::string> BatchRename(const std::vector<TBGItem*>& items, std::string_view base, int64_t start,
                                     int digits, IFileSystem& fs) {
  std::vector<std::string> failures;
  int64_t number = start;
  for (TBGItem* item : items) {
    const std::string old = item->FileName;
    const std::string folder = FileFolder(old), ext = FileExtension(old);
    std::string candidate, previous;
    bool stuck = false;
    // The number runs on across items, and a failed rename uses its number up too. With base
    // "Sea#", start 1 and digits 2, an existing Sea01.jpg makes the first .jpg item Sea02.jpg, and
    // the next item starts at 3. An item's own present name counts as existing.
    do {
      previous = std::move(candidate);
      candidate = folder + NumberedName(number, digits, base) + ext;
      ++number;
      // Without this stop, such a base would loop forever once its one name exists.
      stuck = candidate == previous;  // a base without "#" names one file only
    } while (!stuck && fs.FileExists(candidate));
    if (!stuck && fs.RenameNoReplace(old, candidate)) {
      RecordsLock lock;
      item->FileName = candidate;
      UpdateBGTexts(*item);
    } else {
      failures.push_back(old);
    }
  }
  return failures;
}

}  // namespace tap
