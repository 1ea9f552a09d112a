// Choices that the fixed-layout settings record has no room for, kept in a small INI file
// of their own beside it, and the shuffle's round, kept in another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Definitions.h"
#include "model/MonitorSetting.h"
#include "model/WatchedFolders.h"

namespace tap {

struct TOptions {
  static constexpr const char* kFileName = "options.cfg";
  uint16_t HotKeyPrevious = 0;  // "Previous Background"; stored as the other hotkeys are
  bool WaitFullScreen = true;   // no change while a full-screen program or a presentation runs
  bool WaitBatterySaver = false;
  // A shuffle shows every background of the list once before any repeats. New users get
  // it; a user who had a settings file before the option existed keeps the plain draw.
  bool ShuffleRound = true;
  TBGPos NewPosition = bgpAuto;  // offered first for pictures added to the library
  bool operator==(const TOptions&) const = default;
};

// Missing or unreadable values give their defaults (ShuffleRound's is that of a user who
// had settings before: off), so a damaged or future file never stops the start.
TOptions ParseOptions(std::string_view text);
std::string OptionsText(const TOptions& options);
// What a user without an options file gets: a new user the defaults, a user with settings
// from before the file the behaviour they had.
TOptions FirstOptions(bool newUser);

// Where a shuffle stands in its round: the round is the permutation of the current list
// made from Seed, Position of it already shown. A round is of one list (its length and a
// digest of its names in order); another list starts a new round.
struct TShuffleRound {
  static constexpr const char* kFileName = "shuffle.cfg";
  uint32_t Seed = 0;
  int32_t Count = 0;     // 0: no round yet
  uint64_t List = 0;     // digest of the list's names
  int32_t Position = 0;  // backgrounds of the round already shown
  int32_t Avoid = -1;    // the index the round may not begin with (the last one shown)
  bool operator==(const TShuffleRound&) const = default;
};
TShuffleRound ParseShuffleRound(std::string_view text);
std::string ShuffleRoundText(const TShuffleRound& round);

// The small files of ours that older versions never wrote, saved with the records.
struct TSideSettings {
  TMonitorSetting Monitors;
  TOptions Options;
  TShuffleRound Shuffle;
  TWatchedFolders Folders;
  bool operator==(const TSideSettings&) const = default;
};

}  // namespace tap
