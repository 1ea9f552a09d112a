/*
 * Gives the tests temporary folders, file access, message box hooks, message pumping and control
 * of the real program as a separate process. RunningProgram lays out a data folder, starts the
 * executable, then drives it from outside with posted messages and window searches limited to its
 * process id. In-process tests pump this thread's queue instead, while WindowWatcher answers a
 * dialog from a second thread. Folder strings end with a backslash throughout, because names are
 * appended to them directly. The Unix helpers work under Wine only and pass their results back
 * through a file in /tmp.
 */
#include "Support.h"

#include <set>

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/Changer.h"
#include "model/AppIds.h"
#include "model/Defaults.h"
#include "model/Records.h"
#include "win/Dialog.h"
#include "win/FileDialogs.h"
#include "win/Idle.h"
#include "win/MessageBoxes.h"
#include "win/MessageLoop.h"
#include "win/TrayIcon.h"
#include "win/Win32Util.h"

namespace tap::test {

std::string g_exePath;
std::string g_setupPath;
// InstallInto appends file names to this directly, so it has to end with a separator and be set
// before anything is installed.
std::string g_defaultsDir;
std::string g_updateServerFile;

namespace {

// Wide names throughout: the trees hold names in any script, and deeper than MAX_PATH.
void RemoveTree(const std::wstring& dir) {
  // The pattern is dir plus "*", so dir must end with a backslash. A folder that cannot be listed
  // skips the loop and goes straight to the removal attempt.
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      // In a do-while, continue still evaluates FindNextFileW, so the walk moves on. Without this
      // test the recursion would go into the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(dir + name + L"\\");
      else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((dir + name).c_str());
      }
    } while (FindNextFileW(h, &fd));
    // The search handle keeps the directory open, so it is closed before RemoveDirectoryW.
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  static int counter = 0;
  // Process id plus counter keeps names apart within and between running test processes. A folder
  // left by an earlier process with the same id only moves the counter on; any other error throws,
  // since retrying would not end.
  for (;;) {
    path_ = std::string(base) + "tapestrel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + path_);
  }
}

TempDir::~TempDir() { RemoveTree(L"\\\\?\\" + win::ToWide(path_)); }

// Returns the bytes unchanged, with no line-end translation. A file that cannot be opened gives an
// empty string, so use Exists to tell missing from empty.
std::string ReadAll(const std::string& path) {
  std::ifstream f(std::filesystem::path(win::LongPath(path)), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream f(std::filesystem::path(win::LongPath(path)), std::ios::binary | std::ios::trunc);
  f << data;
}

// True for folders as well as files.
bool Exists(const std::string& path) {
  return GetFileAttributesW(win::LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void InstallInto(const std::string& folder) {
  // FALSE lets the copy overwrite a file that is already there.
  if (!CopyFileA(g_exePath.c_str(), (folder + "tapestrel.exe").c_str(), FALSE))
    throw std::runtime_error("cannot copy " + g_exePath);
  for (const char* name : {"setting.cfg", "category.cfg", "liboption.cfg"})
    if (!CopyFileA((g_defaultsDir + name).c_str(), (folder + name).c_str(), FALSE))
      throw std::runtime_error("cannot copy " + g_defaultsDir + name);
}

MainFormOptions TestFormOptions(const TempDir& dir, std::vector<std::string> args) {
  MainFormOptions o;
  o.ExeFileName = dir.Path() + "tapestrel.exe";
  o.Args = std::move(args);
  o.UserName = "tester";
  // Composing ahead would read and write files behind the back of tests of other things;
  // the tests of it turn it on.
  o.PrepareAhead = false;
  return o;
}

std::string UserFolderName() { return win::UserName().value_or("All Users"); }

void FailOnMessageBoxes() {
  // ADD_FAILURE records the failure without leaving the test, and IDOK lets the code that raised
  // the box carry on instead of blocking on a real one.
  win::SetMessageBoxHook([](const std::string& text, const std::string& caption, UINT) {
    ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    return IDOK;
  });
}

// The hook keeps a reference to seen, so the vector must live as long as the hook can be called.
// Texts are added in the order the boxes come up.
void AnswerMessageBoxes(std::vector<std::string>& seen, int answer) {
  win::SetMessageBoxHook([&seen, answer](const std::string& text, const std::string&, UINT) {
    seen.push_back(text);
    return answer;
  });
}

HotkeyHolder::HotkeyHolder() {
  hwnd_ = CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Registration fails when the combination is already taken, and held_ keeps that result. While
  // it is held, another attempt to register Ctrl+Alt+B fails, which is the state a test can set up
  // with this class.
  held_ = RegisterHotKey(hwnd_, 1, MOD_CONTROL | MOD_ALT, 'B');
}

HotkeyHolder::~HotkeyHolder() {
  UnregisterHotKey(hwnd_, 1);
  DestroyWindow(hwnd_);
}

namespace {
// The program's own pump, then its idle cycle as its loop runs it when the queue is empty.
// A form that ended the program (as its last window would) leaves a quit message, which
// the tests' loop drops: the test goes on.
void PumpWaiting() {
  if (!win::ProcessMessages()) {
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
  win::RunIdleUpdaters();
}
}  // namespace

// Pumps at least once, even for 0 milliseconds. Between rounds it sleeps until a message arrives
// or the remaining time runs out, so messages are handled promptly without a busy loop.
void PumpMessages(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    PumpWaiting();
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

// The caller owns the returned process handle and must close it. The path is quoted so that spaces
// in it do not split the command line.
HANDLE StartProgram(const std::string& exe, const std::string& args) {
  std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw std::runtime_error("cannot start " + exe);
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Returns the exit code, or -1 on timeout, leaving the process running and the handle open. This
// thread's messages are pumped meanwhile, so its windows keep answering if the started program
// sends them something.
int WaitForProgram(HANDLE process, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return -1;
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(process, &exitCode);
      return static_cast<int>(exitCode);
    }
    PumpWaiting();
  }
}

int RunProgram(const std::string& exe, const std::string& args, DWORD timeoutMs) {
  const HANDLE process = StartProgram(exe, args);
  const int code = WaitForProgram(process, timeoutMs);
  // After a timeout the process is ended here so it does not outlive the test; the caller still
  // gets -1, not 99.
  if (code == -1) TerminateProcess(process, 99);
  CloseHandle(process);
  return code;
}

// Counts the distinct colours in the window's client area as displayed, so anything covering the
// window is counted too. An empty or unreadable client area gives 0.
int ScreenColours(HWND hwnd) {
  RECT r;
  if (!GetClientRect(hwnd, &r) || r.right <= 0 || r.bottom <= 0) return 0;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  const int w = r.right, h = r.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down. At 32 bits a pixel the rows have no padding, so
  // the pixels can be read as one run of w * h values.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);  // what the display shows
  // GDI may batch drawing calls; the flush makes sure the copy has finished before the bits are
  // read directly.
  GdiFlush();
  std::set<uint32_t> colours;
  const auto* p = static_cast<const uint32_t*>(bits);
  // The top byte carries no colour and is masked off: 0xFF102030 and 0x00102030 both count as
  // 0x102030.
  for (int i = 0; i < w * h; ++i) colours.insert(p[i] & 0xFFFFFF);
  // A bitmap cannot be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return static_cast<int>(colours.size());
}

WindowWatcher::WindowWatcher(std::string caption, DWORD settleMs, std::function<void(HWND)> look, int button,
                             DWORD timeoutMs)
    : caption_(std::move(caption)),
      settleMs_(settleMs),
      timeoutMs_(timeoutMs),
      look_(std::move(look)),
      button_(button) {
  // Started last, because the thread reads the members through this as soon as it runs.
  thread_ = CreateThread(nullptr, 0, &WindowWatcher::Watch, this, 0, nullptr);
}

// Runs on its own thread, so it can act while a modal dialog holds up the test's thread. The look
// callback also runs here and must not assume the test's thread.
DWORD WINAPI WindowWatcher::Watch(void* arg) {
  auto* self = static_cast<WindowWatcher*>(arg);
  HWND found = nullptr;
  // Time is counted in steps of 20 ms: a timeout of 100 gives at most five looks. A dialog that
  // exists but is not yet visible counts as not found.
  for (DWORD waited = 0; waited < self->timeoutMs_ && !found; waited += 20) {
    found = FindWindowA("#32770", self->caption_.c_str());
    if (!found || !IsWindowVisible(found)) found = nullptr, Sleep(20);
  }
  if (!found) return 0;
  self->seen_ = true;
  Sleep(self->settleMs_);
  if (self->look_) self->look_(found);
  // Sends the dialog what a press of that button would: the id in the low word and 0, BN_CLICKED,
  // in the high word.
  PostMessageA(found, WM_COMMAND, static_cast<WPARAM>(self->button_), 0);
  return 0;
}

WindowWatcher::~WindowWatcher() {
  // Waits for the watcher to finish, so the members and whatever the callback refers to must stay
  // valid until this returns.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

// --- The real program ---

namespace {
DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

// Carries the criteria into the EnumWindows callback and the result back. A null cls or caption
// matches anything.
struct WindowSearch {
  DWORD pid;
  const char* cls;
  const char* caption;
  HWND found = nullptr;
};

// TRUE continues the enumeration and FALSE stops it, so the first window that passes every test is
// the one found.
BOOL CALLBACK FindProgramWindow(HWND hwnd, LPARAM arg) {
  auto* s = reinterpret_cast<WindowSearch*>(arg);
  char text[256] = {};
  if (ProcessOf(hwnd) != s->pid) return TRUE;
  // The tray icon's window is hidden for good; every other is looked for once shown.
  if (lstrcmpA(s->cls ? s->cls : "", win::kTrayIconClass) != 0 && !IsWindowVisible(hwnd)) return TRUE;
  if (s->cls && (!GetClassNameA(hwnd, text, sizeof text) || lstrcmpA(text, s->cls) != 0)) return TRUE;
  if (s->caption && (!GetWindowTextA(hwnd, text, sizeof text) || lstrcmpA(text, s->caption) != 0)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

// The tray menu's items as the keys reach them (separators and submenus' items skipped).
const char* const kTrayItems[] = {"Change Background",
                                  "Previous Background",
                                  "Show in Folder",
                                  "Remove from Library...",
                                  "Clear Background",
                                  "Load Favorite Background",
                                  "Pause Background Change",
                                  "Open Background Library",
                                  "Watched Folders...",
                                  "Change Settings",
                                  "Switch Category",
                                  "Switch Background Position",
                                  "Switch Calendar Style",
                                  "Switch Screen Resolution",
                                  "Help",
                                  "About",
                                  "Shut Down"};
}  // namespace

// Default settings with the changer disabled and automatic updates off, as the bytes of a
// setting.cfg.
std::string QuietSetting() {
  TBGSetting quiet = MakeDefaultSetting();
  quiet.ChangerMode = cmDisabled;
  quiet.AutoUpdate = false;
  return RecordToBytes(quiet);
}

RunningProgram::RunningProgram(const std::vector<std::pair<std::string, std::string>>& dataFiles) {
  InstallInto(dir_.Path());
  data_ = dir_.Path() + UserFolderName() + "\\";
  CreateDirectoryA(data_.c_str(), nullptr);
  WriteAll(data_ + "setting.cfg", QuietSetting());
  // Written after the quiet settings, so an entry named setting.cfg replaces them.
  for (const auto& [name, bytes] : dataFiles) WriteAll(data_ + name, bytes);
  // Every line is a picture but the last, the current background.
  const std::string library = ReadAll(data_ + "bglib.cfg");
  // No tag gives npos on both sides and one tag gives the same position twice, so both count as
  // empty. With two tags the positions differ and the library holds a picture.
  emptyLibrary_ = library.find("<fn>") == library.rfind("<fn>");
  Start();
}

RunningProgram::RunningProgram(ReadOnlyFolder) {
  InstallInto(dir_.Path());
  data_ = win::RoamingAppDataFolder() + "\\Tapestrel\\" + UserFolderName() + "\\";
  // Clears data left by an earlier run, so the program starts without any.
  RemoveTree(L"\\\\?\\" + win::ToWide(win::RoamingAppDataFolder() + "\\Tapestrel\\"));
  std::string folder = UnixPath(dir_.Path());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The folder is first bound onto itself, then that mount alone is made read-only. Installing has
  // to come before this, as nothing can be written there afterwards.
  RunUnix("mount --bind '" + folder + "' '" + folder + "' && mount -o remount,ro,bind '" + folder + "'");
  mounted_ = folder;
  Start();
}

RunningProgram::RunningProgram(Installed installed) : folder_(std::move(installed.Folder)) {
  data_ = folder_ + UserFolderName() + "\\";
  CreateDirectoryA(data_.c_str(), nullptr);
  // Settings already in the folder are kept; the quiet ones are written only when there are none.
  if (!Exists(data_ + "setting.cfg")) WriteAll(data_ + "setting.cfg", QuietSetting());
  Start();
}

RunningProgram::~RunningProgram() {
  // A log-off lets the program end by itself; it is terminated only if still running after that.
  if (Running() && !LogOff(30000)) TerminateProcess(process_, 99);
  if (process_) CloseHandle(process_);
  if (!mounted_.empty()) {
    // The folder must be writable again before dir_ is destroyed, which happens after this body
    // and deletes the tree.
    RunUnix("umount '" + mounted_ + "'");
    RemoveTree(L"\\\\?\\" + win::ToWide(win::RoamingAppDataFolder() + "\\Tapestrel\\"));
  }
}

void RunningProgram::Start() {
  // Start can be called again to restart the program, so the handle of the previous run is
  // released. process_ and pid_ must both be set before WaitForWindow, which uses them.
  if (process_) CloseHandle(process_);
  process_ = StartProgram(folder_ + "tapestrel.exe", "");
  pid_ = GetProcessId(process_);
  // Up once its tray icon's window is there and it waits for input.
  WaitForWindow(win::kTrayIconClass, win::TrayIconWindowName(1).c_str());
  WaitForInputIdle(process_, 60000);
  DWORD code = 0;
  if (GetExitCodeProcess(process_, &code) && code != STILL_ACTIVE)
    throw std::runtime_error("the program ended as it started, with " + std::to_string(code));
}

void RunningProgram::Settle() const {
  Sleep(100);  // for what was posted to reach its queue
  WaitForInputIdle(process_, 30000);
}

bool RunningProgram::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND RunningProgram::MainWindow() const {
  const HWND main = FindWindowA(nullptr, kMainWindowCaption);
  // The caption search covers all processes, so the process id check keeps out a window of another
  // program with the same title.
  return main && ProcessOf(main) == pid_ ? main : nullptr;
}

void RunningProgram::ClickTray(UINT mouseMessage) const {
  const HWND tray = FindWindowA(win::kTrayIconClass, win::TrayIconWindowName(1).c_str());
  // Posted, so this returns before the program has handled the click; callers wait for its effect.
  PostMessageA(tray, win::kTrayCallbackMessage, 1, mouseMessage);
}

void RunningProgram::ChooseFromTrayMenu(const std::string& caption) const {
  ClickTray(WM_RBUTTONUP);
  // #32768 is the system's window class for menus.
  const HWND menu = WaitForWindow("#32768", nullptr);
  if (!menu) throw std::runtime_error("the tray menu did not open");
  // Another program's menu cannot be read under Wine: its items are known here, with the
  // search offered on top while the library is empty.
  std::vector<std::string> items(std::begin(kTrayItems), std::end(kTrayItems));
  if (emptyLibrary_) items.insert(items.begin(), kSearchPicturesItem);
  // An item is reached by as many Down presses as its position: "Show in Folder" takes three, or
  // four with the search item on top. kTrayItems must therefore keep the menu's order.
  for (const std::string& item : items) {
    PressKey(menu, VK_DOWN);
    if (item == caption) {
      PressKey(menu, VK_RETURN);
      return;
    }
  }
  throw std::runtime_error("no tray item " + caption);
}

// Looks at least once, then every 50 ms. Returns null on timeout, or early once the process has
// ended.
HWND RunningProgram::WaitForWindow(const char* className, const char* caption, DWORD timeoutMs) const {
  WindowSearch search{pid_, className, caption};
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  do {
    EnumWindows(&FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found || !Running()) break;
    Sleep(50);
  } while (GetTickCount64() < end);
  return search.found;
}

// A hidden window counts as gone, not just a destroyed one.
bool RunningProgram::WaitUntilGone(HWND hwnd, DWORD timeoutMs) const {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (IsWindow(hwnd) && IsWindowVisible(hwnd) && GetTickCount64() < end) Sleep(50);
  return !IsWindow(hwnd) || !IsWindowVisible(hwnd);
}

// The timeout applies to each of the three waits separately, so 30000 can take up to 90 seconds.
// Without a main window, or without a reply in time, agreed is set to false.
bool RunningProgram::LogOff(DWORD timeoutMs, bool* agreed) {
  DWORD_PTR answer = 0;
  const HWND main = MainWindow();
  if (main) {
    SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, timeoutMs, &answer);
    SendMessageTimeoutA(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, timeoutMs, nullptr);
  }
  if (agreed) *agreed = answer != 0;
  return WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

void PressKey(HWND hwnd, WORD key) {
  const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and the scan code starts at bit 16. Return, scan code 0x1C,
  // gives 0x001C0001 here; the key-up adds the two top bits for a key that was down and is being
  // released, giving 0xC01C0001.
  PostMessageA(hwnd, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageA(hwnd, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
  Sleep(50);
}

// Posted rather than sent, so a modal box opened by the click does not block the caller.
void ClickButton(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Measures the whole window with its frame, unlike ScreenColours, which takes the client area.
int XScreenColours(HWND hwnd) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return 0;
  return XScreenColours(r);
}

// Returns the script's standard output; error output is dropped. The script sits inside double
// quotes on the command line, so quoting within it uses single quotes.
std::string RunUnix(const std::string& script) {
  // Written aside and moved into place whole; Wine does not wait for a Unix program's end.
  static int runs = 0;
  const std::string out =
      "/tmp/tapestrel-unix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs) + ".txt";
  const std::string result = "Z:" + out;
  // A leftover file of the same name would end the wait below at once with old output.
  DeleteFileA(result.c_str());
  const HANDLE shell = StartProgram(
      "Z:\\bin\\sh", "-c \"(" + script + ") > " + out + ".part 2>/dev/null; mv " + out + ".part " + out + "\"");
  CloseHandle(shell);
  // Up to 600 waits of 50 ms, about 30 seconds. The file appears under this name only through the
  // mv, so once it exists it is complete.
  for (int waited = 0; waited < 600 && !Exists(result); ++waited) Sleep(50);
  if (!Exists(result)) throw std::runtime_error("the Unix command did not end: " + script);
  std::string text = ReadAll(result);
  DeleteFileA(result.c_str());
  return text;
}

std::string UnixPath(const std::string& windowsPath) {
  using Convert = char*(CDECL*)(LPCWSTR);
  // Wine's kernel32 exports this function and Windows' own does not, so a null result shows where
  // the tests are running.
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (!convert) throw std::runtime_error("not under Wine");
  char* unix = convert(win::ToWide(windowsPath).c_str());
  if (!unix) throw std::runtime_error("no Unix path for " + windowsPath);
  std::string out = unix;
  // The converted path was allocated on the process heap for the caller, so it is copied and then
  // freed here.
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

int XScreenColours(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  // ImageMagick reads the root window's pixels straight from the X server (xwd, which
  // stitches the picture from each window through its own colour map, is no witness here:
  // every Wine process has a colour map of its own).
  const std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                           std::to_string(r.left) + "+" + std::to_string(r.top);
  try {
    // %k prints the number of unique colours. Both a command that does not end and output that is
    // not a number throw, and come back as -1, distinct from the 0 of an empty rectangle.
    return std::stoi(RunUnix("import -window root -crop " + crop + " -format %k info:"));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace tap::test
