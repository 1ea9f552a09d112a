// libFuzzer target for the thumbnail cache file: any bytes open without harm, lookups in
// them fail or succeed cleanly, and a save afterwards leaves a file that holds the new
// thumbnail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFileSystem.h"
#include "library/Thumbnails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tap::test::MemoryFileSystem fs;
  const std::string file = "C:\\d\\thumbs.cache";
  fs.Put(file, std::string(reinterpret_cast<const char*>(data), size));
  tap::TBitmap picture;
  picture.Resize(8, 6, 0xFF336699u);
  {
    tap::ThumbnailCache cache(fs, file, 32, 1 << 20);
    for (const char* name : {"C:\\a", "C:\\b"})
      for (const tap::FileStamp& stamp : {tap::FileStamp{1, 1}, tap::FileStamp{2, 2}}) cache.LoadStored(name, stamp);
    cache.Put("C:\\new", tap::FileStamp{3, 3}, picture, false);
    cache.Save([](const std::string& path) { return path != "C:\\b"; });
  }
  tap::ThumbnailCache again(fs, file, 32, 1 << 20);
  const tap::ThumbnailPtr made = again.LoadStored("C:\\new", tap::FileStamp{3, 3});
  if (!made || made->Picture.Width != 8 || again.LoadStored("C:\\b", tap::FileStamp{2, 2})) __builtin_trap();
  return 0;
}
