// The switches a start is given, and their way to the running instance.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace tap {
namespace {

TEST(CommandLine, SwitchesFilesAndMistakes) {
  using S = Switch;
  const struct {
    std::vector<std::string> args;
    std::vector<Switch> switches;
    std::vector<std::string> files;
    bool ok, autoExit;
  } cases[] = {
      {{}, {}, {}, true, false},
      {{"autoexit"}, {}, {}, true, true},
      {{"/NEXT"}, {S::Next}, {}, true, false},
      {{"/Previous"}, {S::Previous}, {}, true, false},
      {{"-pause", "/Resume", "/settings", "/library"}, {S::Pause, S::Resume, S::Settings, S::Library}, {}, true, false},
      // The names after /add run to the next switch, in any script, blanks and all.
      {{"/add", "C:\\Pictures\\Sea view.jpg", "D:\\\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.png", "/next"},
       {S::Add, S::Next},
       {"C:\\Pictures\\Sea view.jpg", "D:\\\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.png"},
       true,
       false},
      {{"/frobnicate"}, {}, {}, false, false},
      {{"/next", "C:\\stray.jpg"}, {}, {}, false, false},  // a name with no /add before it
      {{"autoexit", "/next"}, {}, {}, false, false},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(line.Ok(), c.ok) << line.Error;
    EXPECT_EQ(line.AutoExit, c.autoExit);
    if (!c.ok) continue;
    EXPECT_EQ(line.Switches, c.switches);
    EXPECT_EQ(line.Files, c.files);
  }
  // A mistake is told with every switch there is.
  const std::string help = ParseCommandLine({"/frobnicate"}).Error;
  for (const char* name : {"/next", "/previous", "/add", "/pause", "/resume", "/settings", "/library"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
  EXPECT_NE(help.find("\"/frobnicate\""), std::string::npos);
}

TEST(CommandLine, ArgumentsCrossToTheRunningInstanceWhole) {
  const std::vector<std::string> args = {"/add", "C:\\a b.jpg", "", "\xE5\x86\x99\xE7\x9C\x9F.png"};
  EXPECT_EQ(UnpackArguments(PackArguments(args)), args);
  EXPECT_TRUE(UnpackArguments("").empty());
  EXPECT_EQ(UnpackArguments(std::string_view("/next", 5)), std::vector<std::string>{"/next"});  // no end mark
}

// Explorer starts its verb once for each selected file: those starts, arriving one after
// another, add their files together, in order, and never across another switch.
TEST(CommandLine, AddsThatFollowEachOtherAreGathered) {
  using S = Switch;
  const std::vector<CommandLine> lines = GatherCommandLines({
      {"/add", "a.jpg"},
      {"-ADD", "b.png", "c.gif"},
      {"/bogus"},  // its start has said so: left out, and not a break in the run
      {"/add", "d.bmp"},
      {"/next"},
      {"/add", "e.jpg"},
      {"/add", "f.jpg", "/library"},  // does more than add: stays a line of its own
      {"/add", "g.jpg"},
      {},
  });
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].Files, (std::vector<std::string>{"a.jpg", "b.png", "c.gif", "d.bmp"}));
  EXPECT_EQ(lines[1].Switches, std::vector<Switch>{S::Next});
  EXPECT_EQ(lines[2].Files, std::vector<std::string>{"e.jpg"});
  EXPECT_EQ(lines[3].Switches, (std::vector<Switch>{S::Add, S::Library}));
  EXPECT_EQ(lines[4].Files, std::vector<std::string>{"g.jpg"});
}

}  // namespace
}  // namespace tap
