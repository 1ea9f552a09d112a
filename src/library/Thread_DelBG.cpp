#include "library/Thread_DelBG.h"

#include <windows.h>
#include <shellapi.h>

#include "win/Win32Util.h"

namespace tap {

void TThdDelBG::Start(std::string files) {
  if (files.size() <= 1) return;  // only the closing NUL: no files
  // Moves that have ended are let go of, so a long session does not collect threads.
  for (auto it = moves_.begin(); it != moves_.end();) {
    if (*it->done) {
      it->thread.join();
      it = moves_.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([files = std::move(files), done] {
    // The names one after another, NUL after each and one more at the end.
    const std::wstring from = win::ToWide(files);
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Files only, to the Recycle Bin where the volume has one, without asking again; the
    // shell reports missing or busy files itself.
    op.fFlags = FOF_FILESONLY | FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
    SHFileOperationW(&op);
    *done = true;
  });
  moves_.push_back(Move{std::move(thread), std::move(done)});
}

bool TThdDelBG::Busy() const {
  for (const Move& m : moves_)
    if (!*m.done) return true;
  return false;
}

void TThdDelBG::Wait() {
  for (Move& m : moves_) m.thread.join();
  moves_.clear();
}

}  // namespace tap
