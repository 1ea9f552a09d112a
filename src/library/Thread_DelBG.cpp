#include "library/Thread_DelBG.h"

#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "win/Win32Util.h"

namespace tap {

void TThdDelBG::Start(std::string files) {
  if (files.size() <= 1) return;  // only the closing NUL: no files
  std::thread([files = std::move(files)] {
    // The names one after another, NUL after each and one more at the end.
    const std::wstring from = win::ToWide(files);
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Files only, to the Recycle Bin where the volume has one, without asking again; the
    // shell reports missing or busy files itself.
    op.fFlags = FOF_FILESONLY | FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
    SHFileOperationW(&op);
  }).detach();
}

}  // namespace tap
