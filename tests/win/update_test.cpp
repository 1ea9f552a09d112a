// The update check against a real web server on the loopback address: the worker, the
// stored outcome, the update tray icon with its balloon and menu.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "BuildConfig.h"
#include "Support.h"
#include "app/Form_Main.h"
#include "resources/resource.h"
#include "settings/Form_Setting.h"
#include "update/Thread_UpdateCheck.h"
#include "win/Clipboard.h"
#include "win/MessageBoxes.h"
#include "win/Win32FileSystem.h"

namespace tap::test {
namespace {

// The server's ports, from the file its starter wrote.
std::map<std::string, std::string> ServerPorts() {
  std::map<std::string, std::string> ports;
  if (g_updateServerFile.empty() || !Exists(g_updateServerFile)) return ports;
  const std::string text = ReadAll(g_updateServerFile);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) ports[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return ports;
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ports = ServerPorts();
    if (ports.empty()) GTEST_SKIP() << "no update test server (run through ctest)";
    InstallInto(dir.Path());
  }
  // A form whose check asks the given address, with a short time-out.
  std::unique_ptr<TFrmMain> Start(const std::string& url, unsigned timeoutMs = 3000) {
    MainFormOptions o = TestFormOptions(dir);
    o.UpdateSite = UpdateCheckSite{url, "https://tapestrel.example/"};
    o.UpdateTimeoutMs = timeoutMs;
    o.Clock = [this] { return now; };
    auto form = std::make_unique<TFrmMain>(std::move(o));
    EXPECT_TRUE(form->FormCreate());
    return form;
  }
  // Runs a check and waits for its worker, handling the messages meanwhile.
  static void CheckAndWait(TFrmMain& form) {
    form.StartUpdateCheck();
    for (int i = 0; i < 200 && form.UpdateCheckRunning(); ++i) PumpMessages(50);
    PumpMessages(100);  // the posted result
  }
  std::string Url(const char* port, const char* path) { return "http://127.0.0.1:" + ports[port] + path; }

  std::map<std::string, std::string> ports;
  TempDir dir;
  double now = 46000.5;
};

TEST_F(UpdateTest, ANewerVersionShowsTheIconWithItsBalloonTheSameHidesIt) {
  auto form = Start(Url("http", "/newer/update.ini"));
  CheckAndWait(*form);
  EXPECT_EQ(form->Setting.LastCheckTime, now);
  EXPECT_EQ(form->Setting.LastCheckOutcome.Text(), "A new version is available: 99.13 (2005-06-01)");
  EXPECT_EQ(form->Setting.LastCheckURL.Text(), "https://tapestrel.example/download");
  EXPECT_TRUE(form->TrayIconUpdate.Visible());
  EXPECT_EQ(form->TrayIconUpdate.LastBalloon().Title, "Tapestrel Update");
  EXPECT_EQ(form->TrayIconUpdate.LastBalloon().Text,
            "A new version is available: 99.13 (2005-06-01)\rPlease click this icon for more details.");
  form->PopUpdate.Find("Copy Download URL")->OnClick();
  EXPECT_EQ(win::ClipboardText(form->Handle()), "https://tapestrel.example/download");
  std::string opened;
  form->OpenWithShell = [&opened](const std::string& url) { opened = url; };
  form->PopUpdate.Find("Browse Product Online")->OnClick();
  EXPECT_EQ(opened, std::string(kProductHomeUrl));
  for (const char* file : {"update-0.ini", "update-1.ini"}) EXPECT_FALSE(Exists(dir.Path() + "tester\\" + file));

  // The same version: no update, the icon goes.
  form.reset();
  now += 2;
  form = Start(Url("http", "/same/update.ini"));
  form->TrayIconUpdate.SetVisible(true);
  CheckAndWait(*form);
  EXPECT_EQ(form->Setting.LastCheckOutcome.Text(), "No update is available at this moment.");
  EXPECT_EQ(form->Setting.LastCheckURL.Text(), "nil");
  EXPECT_FALSE(form->TrayIconUpdate.Visible());
}

// A check that fails stores nothing and shows nothing (a download cut short is a failure,
// not a shorter file); one that never gets an answer ends by its time-out.
TEST_F(UpdateTest, FailedChecksChangeNothing) {
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"404", Url("http", "/missing/update.ini")},
      {"a download shorter than it said", Url("http", "/truncated/update.ini")},
      {"a server that never answers", Url("silent", "/update.ini")},
      {"a closed port", Url("closed", "/update.ini")},
      {"not a web address", "file:///C:/windows/win.ini"},
  };
  for (const Case& c : cases) {
    auto form = Start(c.url);
    const TBGSetting before = form->Setting;
    const ULONGLONG started = GetTickCount64();
    CheckAndWait(*form);
    EXPECT_FALSE(form->UpdateCheckRunning()) << c.name << ": still running after " << GetTickCount64() - started;
    EXPECT_TRUE(form->Setting == before) << c.name;
    EXPECT_FALSE(form->TrayIconUpdate.Visible()) << c.name;
  }
  // Without the section, the defaults report no update.
  auto form = Start(Url("http", "/nosection/update.ini"));
  CheckAndWait(*form);
  EXPECT_EQ(form->Setting.LastCheckOutcome.Text(), "No update is available at this moment.");
}

// Shutting down while a check waits on a silent server does not wait for it long, nor
// fails when it ends later; a check about to end is waited for.
TEST_F(UpdateTest, ShutdownDuringACheck) {
  auto form = Start(Url("silent", "/update.ini"), 8000);
  form->StartUpdateCheck();
  EXPECT_TRUE(form->UpdateCheckRunning());
  const ULONGLONG started = GetTickCount64();
  form.reset();
  EXPECT_LT(GetTickCount64() - started, 6000u);  // the check would have held it 8 s
  PumpMessages(9000);                            // the worker ends meanwhile, reporting to no one
}

// The end of the session knows every check still running: it can wait for one that is
// about to end, and is told when one does not.
TEST(UpdateCheckThreads, EveryRunningCheckIsKnown) {
  struct HeldDownloader : IDownloader {
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    bool DownloadToFile(const std::string&, const std::string&) override {
      while (!*release) Sleep(5);
      return false;
    }
  };
  ASSERT_TRUE(TThdUpdateCheck::WaitForRunning(std::chrono::milliseconds(0)));
  auto downloader = std::make_unique<HeldDownloader>();
  const auto release = downloader->release;
  TempDir dir;
  TThdUpdateCheck::Start(std::make_shared<UpdateMailbox>(nullptr, 0), std::move(downloader),
                         std::make_unique<win::Win32FileSystem>(), UpdateCheckSite{"http://127.0.0.1/", "nil"},
                         dir.Path());
  EXPECT_FALSE(TThdUpdateCheck::WaitForRunning(std::chrono::milliseconds(100)));
  *release = true;
  EXPECT_TRUE(TThdUpdateCheck::WaitForRunning(std::chrono::milliseconds(10000)));
}

// The automatic check runs at a tick only when a day has passed since the last success.
TEST_F(UpdateTest, TheTimerChecksOnceADay) {
  auto form = Start(Url("http", "/newer/update.ini"));
  form->Setting.LastCheckTime = now - 23.0 / 24;
  form->TimerUpdateTimer();
  EXPECT_FALSE(form->UpdateCheckRunning());
  form->Setting.LastCheckTime = now - 25.0 / 24;
  form->TimerUpdateTimer();
  for (int i = 0; i < 200 && form->UpdateCheckRunning(); ++i) PumpMessages(50);
  PumpMessages(100);
  EXPECT_EQ(form->Setting.LastCheckTime, now);
}

// "Check for Update Now" in the Settings dialog: the check runs on a worker while the
// dialog stays usable; a newer version fills the labels, is stored at once (Cancel keeps
// it) and shows the update icon; the same version turns the link into plain text; a
// failed check shows the error box and changes nothing.
TEST_F(UpdateTest, TheSettingsDialogChecksNow) {
  auto form = Start(Url("http", "/newer/update.ini"));
  std::vector<std::string> opened;
  form->OpenWithShell = [&opened](const std::string& url) { opened.push_back(url); };
  form->PopTray_Setting->OnClick();
  ASSERT_TRUE(form->Settings);
  TFrmSetting& d = *form->Settings;
  d.ShowPage(TFrmSetting::pgUpdate);
  auto text = [&d](int id) {
    char buf[256] = {};
    GetWindowTextA(d.Control(id), buf, sizeof buf);
    return std::string(buf);
  };
  auto checkNow = [&d] {
    d.BtnCheckUpdateClick();
    for (int i = 0; i < 200 && d.UpdateCheckRunning(); ++i) PumpMessages(50);
    PumpMessages(100);
  };
  EXPECT_EQ(text(IDC_SET_UPD_TIME), "Never");
  EXPECT_FALSE(IsWindowEnabled(d.Control(IDC_SET_UPD_COPY)));

  checkNow();
  EXPECT_TRUE(IsWindowEnabled(d.Control(IDC_SET_UPD_CHECK)));
  EXPECT_EQ(text(IDC_SET_UPD_OUTCOME), "A new version is available: 99.13 (2005-06-01)");
  EXPECT_EQ(text(IDC_SET_UPD_URL), "https://tapestrel.example/download");
  EXPECT_TRUE(IsWindowVisible(d.Control(IDC_SET_UPD_URL_LINK)));
  EXPECT_NE(text(IDC_SET_UPD_TIME), "Never");
  EXPECT_EQ(form->Setting.LastCheckTime, now);
  EXPECT_TRUE(form->TrayIconUpdate.Visible());
  d.BtnPasteURLClick();
  EXPECT_EQ(win::ClipboardText(form->Handle()), "https://tapestrel.example/download");
  d.LblUrlClick();
  EXPECT_EQ(opened, std::vector<std::string>{"https://tapestrel.example/download"});

  form->Settings.reset();  // closed without Save: the check's outcome stays
  EXPECT_EQ(form->Setting.LastCheckURL.Text(), "https://tapestrel.example/download");
}

TEST_F(UpdateTest, TheSettingsDialogReportsAFailedCheck) {
  auto form = Start(Url("closed", "/update.ini"));
  form->Setting.LastCheckURL = "file:///C:/windows/system32/calc.exe";  // never a link
  const TBGSetting before = form->Setting;
  form->PopTray_Setting->OnClick();
  ASSERT_TRUE(form->Settings);
  TFrmSetting& d = *form->Settings;
  d.ShowPage(TFrmSetting::pgUpdate);
  EXPECT_TRUE(IsWindowVisible(d.Control(IDC_SET_UPD_URL)));  // plain text
  EXPECT_FALSE(IsWindowVisible(d.Control(IDC_SET_UPD_URL_LINK)));
  EXPECT_FALSE(IsWindowEnabled(d.Control(IDC_SET_UPD_COPY)));
  std::vector<std::string> boxes;
  AnswerMessageBoxes(boxes, IDOK);
  d.BtnCheckUpdateClick();
  for (int i = 0; i < 200 && d.UpdateCheckRunning(); ++i) PumpMessages(50);
  PumpMessages(100);
  FailOnMessageBoxes();
  EXPECT_EQ(boxes, std::vector<std::string>{kUpdateConnectError});
  EXPECT_TRUE(form->Setting == before);
  EXPECT_FALSE(form->TrayIconUpdate.Visible());
  // The label tells of the attempt; only a check that succeeded is stored.
  const std::string time = win::WindowText(d.Control(IDC_SET_UPD_TIME));
  EXPECT_EQ(time.rfind("Never (tried ", 0), 0u) << time;
  EXPECT_EQ(time.substr(time.size() - 9), ", failed)") << time;
}

// A check on a server that never answers holds nothing up: the dialog works on and can be
// closed, and the late failure reports to no one.
TEST_F(UpdateTest, TheSettingsDialogIsNeverHeldByACheck) {
  auto form = Start(Url("silent", "/update.ini"), 2000);
  form->PopTray_Setting->OnClick();
  ASSERT_TRUE(form->Settings);
  TFrmSetting& d = *form->Settings;
  d.BtnCheckUpdateClick();
  EXPECT_TRUE(d.UpdateCheckRunning());
  EXPECT_FALSE(IsWindowEnabled(d.Control(IDC_SET_UPD_CHECK)));
  d.ShowPage(TFrmSetting::pgHotkeys);
  EXPECT_EQ(d.CurrentPage(), TFrmSetting::pgHotkeys);
  form->Settings.reset();
  PumpMessages(3000);  // the worker gives up meanwhile; no box, no crash
}

}  // namespace
}  // namespace tap::test
