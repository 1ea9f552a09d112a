// libFuzzer target for the library file: any bytes load without harm, and what was loaded
// saves and loads again to the same records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFileSystem.h"
#include "model/LibraryFile.h"

namespace {
// The stored fields; the display texts follow from them.
bool Same(const tap::TBGItem& a, const tap::TBGItem& b) {
  return a.FileName == b.FileName && a.Category == b.Category && a.Width == b.Width && a.Height == b.Height &&
         a.FileSize == b.FileSize && a.Position == b.Position;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tap::test::MemoryFileSystem fs;
  fs.Put("C:\\d\\bglib.cfg", std::string(reinterpret_cast<const char*>(data), size));
  tap::TBGList first(tap::TBGList::Ownership::Owns);
  tap::TBGItem current;
  tap::LoadBGLib(fs, "C:\\d\\", first, current);
  // A file name holding a line break, "<" or ">" is written empty (it could not be read
  // back as itself); such names never come from the file system.
  for (const tap::TBGItem* item : first)
    if (item->FileName.find_first_of("\r\n<>") != std::string::npos) return 0;
  if (current.FileName.find_first_of("\r\n<>") != std::string::npos) return 0;

  tap::SaveBGLib(fs, "C:\\d\\", first, current);
  tap::TBGList second(tap::TBGList::Ownership::Owns);
  tap::TBGItem current2;
  const tap::LoadBGLibResult r = tap::LoadBGLib(fs, "C:\\d\\", second, current2);
  if (r.SkippedLines != 0 || second.Count() != first.Count() || !Same(current, current2)) __builtin_trap();
  for (int i = 0; i < first.Count(); ++i)
    if (!Same(*first[i], *second[i])) __builtin_trap();
  return 0;
}
