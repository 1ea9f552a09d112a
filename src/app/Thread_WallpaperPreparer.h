// The next change's wallpaper, composed ahead on a worker of its own while the program is
// idle, so that the change itself only installs a finished file. It owns its worker, the
// job it runs and the result the worker hands over.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Changer.h"
#include "model/Mailbox.h"
#include "model/RecordWorker.h"
#include "render/Calendar.h"
#include "render/Compose.h"

namespace tap {

class WallpaperPreparer {
 public:
  // What a preparation is made from: copies, so that the worker touches nothing of the
  // window's.
  struct Job {
    IFileSystem* Files = nullptr;  // outlives the preparer's worker
    std::vector<TBGItem> Records;
    WallpaperKey Key;
    TBGSetting Setting;
    TMonitorSetting Monitors;
    FixedDesktop Desktop{{}, 0};  // the desktop as it was when the job was made
    CalendarEnv Calendar;         // its file system and painter are the worker's own
    std::string Path;             // the file written
  };

  WallpaperPreparer() = default;
  ~WallpaperPreparer() { Stop(); }
  WallpaperPreparer(const WallpaperPreparer&) = delete;
  WallpaperPreparer& operator=(const WallpaperPreparer&) = delete;

  // Starts composing; done is called on the worker when a result waits to be taken (the
  // window posts itself a message there, and calls Take). Nothing when one is running.
  void Start(Job job, std::function<void()> done);
  bool Running() const { return worker_.Joinable(); }
  // On the window's thread once done was called: the worker's result becomes the prepared
  // wallpaper.
  void Take();
  // Stops a preparation that is running; one that finished stays.
  void Stop();

  // The wallpaper composed ahead, if any; installing it takes it.
  std::optional<PreparedWallpaper>& Prepared() { return prepared_; }
  bool HasPrepared() const { return prepared_.has_value(); }

 private:
  std::optional<PreparedWallpaper> prepared_;
  RecordWorker worker_;
  std::atomic<bool> stop_{false};
  Mailbox<PreparedWallpaper> result_;  // handed over by the worker
};

}  // namespace tap
