#include <gtest/gtest.h>

#include <string>

#include "app/History.h"

namespace tap {
namespace {

ShownBackgrounds Shown(const std::string& name, TBGPos position = bgpAuto, std::vector<std::string> others = {}) {
  ShownBackgrounds s;
  s.Primary.FileName = name;
  s.Primary.Position = position;
  for (const std::string& other : others) s.Others.emplace_back().FileName = other;
  return s;
}

std::string Name(const std::optional<ShownBackgrounds>& s) { return s ? s->Primary.FileName : "-"; }

// Steps taken one after another: "+x" shows x anew, "<" goes back, ">" goes forward; each
// with the name it gives ("-": none).
TEST(History, BackForwardAndNewAsABrowserDoes) {
  BackgroundHistory history;
  const struct {
    std::string step, gives;
  } steps[] = {
      {"<", "-"}, {">", "-"}, {"+a", ""}, {"<", "-"}, {"+b", ""}, {"+c", ""}, {"<", "b"},
      {"<", "a"}, {"<", "-"}, {">", "b"}, {">", "c"}, {">", "-"}, {"<", "b"}, {"+d", ""},
      {">", "-"}, {"<", "b"}, {"<", "a"}, {"+", ""},  // a cleared background is nothing to go back to
      {">", "b"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.step[0] == '+') {
      history.Shown(Shown(s.step.substr(1)));
      continue;
    }
    EXPECT_EQ(Name(s.step == "<" ? history.Back() : history.Forward()), s.gives);
  }
}

TEST(History, KeepsTheLastTwentyAsTheyWereShown) {
  BackgroundHistory history;
  for (int i = 1; i <= 25; ++i)
    history.Shown(Shown(std::to_string(i), i % 2 ? bgpTile : bgpCenter, {"m" + std::to_string(i)}));
  const std::optional<ShownBackgrounds> before = history.Back();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Primary.FileName, "24");
  EXPECT_EQ(before->Primary.Position, bgpCenter);
  ASSERT_EQ(before->Others.size(), 1u);
  EXPECT_EQ(before->Others[0].FileName, "m24");
  std::string oldest;
  while (const auto s = history.Back()) oldest = s->Primary.FileName;
  EXPECT_EQ(oldest, "6");  // 6 to 25: twenty
  EXPECT_FALSE(history.CanGoBack());
}

// A picture taken out of the library is not gone back to.
TEST(History, ForgetsAFileTakenOutOfTheLibrary) {
  BackgroundHistory history;
  for (const char* name : {"a", "B", "c", "b"}) history.Shown(Shown(name));
  history.Forget("b");
  history.Shown(Shown("d"));  // the change that follows the removal
  EXPECT_EQ(Name(history.Back()), "c");
  EXPECT_EQ(Name(history.Back()), "a");
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_EQ(Name(history.Forward()), "c");
  EXPECT_EQ(Name(history.Forward()), "d");
  EXPECT_EQ(Name(history.Forward()), "-");
  history.Forget("a");
  history.Forget("c");
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_EQ(Name(history.Forward()), "-");
}

}  // namespace
}  // namespace tap
