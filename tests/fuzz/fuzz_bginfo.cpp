// libFuzzer target for the record refresh: the input is a picture file under each of the
// four extensions, read through ReadBGInfo.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFileSystem.h"
#include "model/BGInfo.h"
#include "render/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tap::test::MemoryFileSystem fs;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"C:\\f\\p.bmp", "C:\\f\\p.gif", "C:\\f\\p.jpg", "C:\\f\\p.png"}) {
    fs.Put(name, bytes);
    tap::TBGItem item;
    tap::ReadBGInfo(item, name, fs);
    if (item.FileSize != static_cast<int32_t>(size) || item.Width < 0 || item.Height < 0) __builtin_trap();
  }
  return 0;
}
