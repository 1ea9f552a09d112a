/*
 * Takes the paths the tests need from the command line into tap::test globals and makes the
 * process-wide settings, all before the tests run.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "Support.h"
#include "win/Idle.h"
#include "win/Win32Util.h"

namespace {

// The runner passes Unix paths; Wine shows the Unix root as drive Z:.
std::string WindowsPath(std::string p) {
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed the flags it knows from argv; an argument matching no
  // prefix here is ignored.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--exe=", 0) == 0) tap::test::g_exePath = WindowsPath(a.substr(6));
    if (a.rfind("--setup=", 0) == 0) tap::test::g_setupPath = WindowsPath(a.substr(8));
    // The added backslash lets a file name be appended directly: /a/b becomes Z:\a\b\.
    if (a.rfind("--defaults=", 0) == 0) tap::test::g_defaultsDir = WindowsPath(a.substr(11)) + "\\";
    if (a.rfind("--update-server=", 0) == 0) tap::test::g_updateServerFile = WindowsPath(a.substr(16));
  }
  tap::SetAnsiCodePage(tap::win::SystemCodePage());
  tap::win::InitControlClasses();
  tap::test::FailOnMessageBoxes();
  return RUN_ALL_TESTS();
}
