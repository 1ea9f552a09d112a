// Writes the default record files that are installed beside the program, through the
// same record writer the program uses.  Usage: mkdefaults <output folder>
#include <cstdio>
#include <exception>
#include <string>

#include "model/Defaults.h"
#include "model/RecordFiles.h"
#include "model/StdFileSystem.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  try {
    tap::StdFileSystem fs;
    const std::string dir = std::string(argv[1]) + "/";
    fs.CreateDirectories(dir);
    tap::WriteRecord(fs, tap::MakeDefaultSetting(), dir + tap::TBGSetting::kFileName);
    tap::WriteRecord(fs, tap::MakeDefaultCategories(), dir + tap::TBGCategories::kFileName);
    tap::WriteRecord(fs, tap::MakeDefaultLibOption(), dir + tap::TLibOption::kFileName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdefaults: %s\n", e.what());
    return 1;
  }
  return 0;
}
