/*
 * Runs the check for a newer version without a network: comparing version texts, deciding which
 * addresses may be opened, reading the downloaded update file and storing the outcome in the
 * settings. A fake downloader writes a prepared text into an in-memory file system, and
 * CheckForUpdate turns it into a success flag, an outcome text and an address. StoreUpdateCheck
 * then carries such a result into the settings, from which the announcement and the balloon text
 * are taken.
 */
#include <gtest/gtest.h>

#include "Version.h"
#include "MemoryFileSystem.h"
#include "model/Defaults.h"
#include "update/UpdateCheck.h"

namespace tap {
namespace {

TEST(Update, VersionsCompareAsTexts) {
  // Characters are compared from the left, not numbers: 1.2 beats 1.12 because 2 comes after 1 in
  // the third place, and 1.100 loses because its 0 stands against a 2.
  for (const char* newer : {"1.13", "1.2", "2.0", "1.12a", "1.12.1"})
    EXPECT_TRUE(IsNewerVersion(newer, "1.12")) << newer;
  for (const char* older : {"1.12", "1.100", "01.13", "1.1", "", "1.11z"})
    EXPECT_FALSE(IsNewerVersion(older, "1.12")) << older;
}

TEST(Update, OnlyWebAddressesAreOpenedOrCopied) {
  for (const char* web : {"http://tapestrel.example/", "https://tapestrel.example/get?v=1.13&x=%20", "HTTPS://a.b"})
    EXPECT_TRUE(IsWebAddress(web)) << web;
  // The word nil must be refused too, since a check without news gives it in place of an address.
  for (const char* other : {"nil", "", "C:\\Windows\\System32\\calc.exe", "file:///C:/x.exe",
                            "\\\\server\\share\\x.exe", "ftp://a.b/", "javascript:alert(1)", "http://", "https:///x",
                            "http://a.b/ \"&calc", "http://a.b/\r\nx", "mailto:a@b", "https://a.b\\..\\x"})
    EXPECT_FALSE(IsWebAddress(other)) << other;
}

// Writes the given text as the downloaded file, or fails.
class FakeDownloader : public IDownloader {
 public:
  FakeDownloader(test::MemoryFileSystem& fs, std::optional<std::string> file) : fs_(fs), file_(std::move(file)) {}
  bool DownloadToFile(const std::string& url, const std::string& path) override {
    // Noted before the failure, so that a failed download still counts as one request.
    urls.push_back(url);
    if (!file_) return false;
    fs_.Put(path, *file_);
    return true;
  }
  std::vector<std::string> urls;

 private:
  test::MemoryFileSystem& fs_;
  std::optional<std::string> file_;
};

TEST(Update, OutcomesOfTheUpdateFile) {
  const UpdateCheckSite site{"https://tapestrel.example/update.ini", "https://tapestrel.example/"};
  struct Case {
    const char* name;
    std::optional<std::string> file;
    UpdateCheckResult expect;
  } cases[] = {
      {"newer",
       "[update]\r\nversion=99.13\r\ndate=2005-06-01\r\nurl=https://tapestrel.example/get\r\n",
       {true, "A new version is available: 99.13 (2005-06-01)", "https://tapestrel.example/get"}},
      {"newer, no date or address",
       "[Update]\nVersion=99.0\n",
       {true, "A new version is available: 99.0 (today)", "https://tapestrel.example/"}},
      {"the same version",
       "[update]\nversion=" TAP_VERSION "\nurl=https://x.example/\n",
       {true, "No update is available at this moment.", "nil"}},
      {"no section", "[other]\nversion=9.0\n", {true, "No update is available at this moment.", "nil"}},
      {"not an ini file at all",
       std::string("\x89PNG\0\0", 6),
       {true, "No update is available at this moment.", "nil"}},
      {"the download failed", std::nullopt, {false, "", ""}},
  };
  for (const Case& c : cases) {
    // A new file system for each case, so that a file left in it can only come from that case.
    test::MemoryFileSystem fs;
    FakeDownloader downloader(fs, c.file);
    const UpdateCheckResult r = CheckForUpdate(downloader, fs, site, "C:\\T\\u\\");
    EXPECT_EQ(r.Success, c.expect.Success) << c.name;
    EXPECT_EQ(r.Outcome, c.expect.Outcome) << c.name;
    EXPECT_EQ(r.Address, c.expect.Address) << c.name;
    EXPECT_EQ(downloader.urls, std::vector<std::string>{site.UpdateFileUrl}) << c.name;
    EXPECT_TRUE(fs.files.empty()) << c.name << ": the downloaded file was left behind";
  }
}

TEST(Update, ScheduleStoringAndTheBalloon) {
  // Times count in days, so 23.0 / 24 is 23 hours, not yet due, while 25 hours are.
  const TDateTime now = 46000.5;
  EXPECT_FALSE(UpdateCheckDue(now - 23.0 / 24, now));
  EXPECT_TRUE(UpdateCheckDue(now - 25.0 / 24, now));
  EXPECT_TRUE(UpdateCheckDue(0, now));  // never checked

  TBGSetting s = MakeDefaultSetting();
  EXPECT_FALSE(UpdateAnnounced(s));
  // This outcome has 335 characters, 34 before the d's and one after them; 255 are kept, and it
  // still counts as an announcement.
  StoreUpdateCheck(s, {true, "A new version is available: 1.13 (" + std::string(300, 'd') + ")", "https://a.b/"}, now);
  EXPECT_EQ(s.LastCheckTime, now);
  EXPECT_EQ(s.LastCheckOutcome.Text().size(), 255u);
  EXPECT_TRUE(UpdateAnnounced(s));
  StoreUpdateCheck(s, {true, "No update is available at this moment.", "nil"}, now);
  EXPECT_FALSE(UpdateAnnounced(s));
  EXPECT_EQ(UpdateBalloonText(s), "No update is available at this moment.\rPlease click this icon for more details.");
}

}  // namespace
}  // namespace tap
