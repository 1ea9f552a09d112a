#include "app/Thread_WallpaperPreparer.h"

#include <windows.h>

#include "win/GdiTextPainter.h"

namespace tap {

void WallpaperPreparer::Start(Job job, std::function<void()> done) {
  if (Running()) return;
  prepared_.reset();
  stop_ = false;
  auto shared = std::make_shared<Job>(std::move(job));
  result_.Open(std::move(done));
  worker_.Start(
      [this, shared] {
        Job& j = *shared;
        // Below everything else the machine does, its disk reads included.
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
        StoppableFileSystem fs(*j.Files, stop_);
        win::GdiTextPainter painter;
        j.Calendar.FileSystem = &fs;
        j.Calendar.Painter = &painter;
        std::vector<const TBGItem*> pointers;
        for (const TBGItem& r : j.Records) pointers.push_back(&r);
        try {
          ComposedFile out = ComposeWallpaperFile(pointers, j.Setting, j.Monitors, j.Path, fs, j.Desktop, j.Calendar);
          if (!out.Written || stop_) return;
          const std::optional<WrittenFile> file = LookAtWrittenFile(fs, j.Path);
          if (!file) return;
          result_.Post(PreparedWallpaper{std::move(j.Key), out.Tiled, std::move(out.Notices), *file});
        } catch (...) {
          // Stopped, or the disk failed: the change composes as it would have anyway.
        }
      },
      [this] { stop_ = true; });
}

void WallpaperPreparer::Take() {
  worker_.Join();
  if (auto result = result_.Take()) prepared_ = std::move(result);
}

void WallpaperPreparer::Stop() {
  if (!Running()) return;
  stop_ = true;
  Take();  // one that finished before the stop is kept
}

}  // namespace tap
