/*
 * Turns the options and the shuffle's round into INI text and back; opening and saving the files
 * is left to the callers. ParseOptions judges each value by itself, so a bad one costs only that
 * setting, while ParseShuffleRound takes a round whole or not at all. Each writer's sections, keys
 * and number bases have to agree with what its parser looks up, or the value falls back without a
 * message.
 */
#include "model/Options.h"

#include <cinttypes>
#include <cstdlib>

#include "model/IniFile.h"
#include "model/Text.h"

namespace tap {

namespace {
constexpr const char* kChanger = "Changer";
constexpr const char* kHotkeys = "Hotkeys";
constexpr const char* kLibrary = "Library";
constexpr const char* kRound = "Round";

// Only 0 and 1 count as answers: a stored 7 gives def, not true.
bool Flag(const IniFile& ini, const char* section, const char* key, bool def) {
  const int32_t v = ini.ReadInteger(section, key, def ? 1 : 0);
  return v == 0 || v == 1 ? v == 1 : def;
}
}  // namespace

TOptions FirstOptions(bool newUser) {
  TOptions o;
  o.ShuffleRound = newUser;
  return o;
}

TOptions ParseOptions(std::string_view text) {
  const IniFile ini(text);
  TOptions o = FirstOptions(false);
  const int32_t previous = ini.ReadInteger(kHotkeys, "Previous", 0);
  // The range is tested before the cast, which would turn 65537 into 1.
  if (previous >= 0 && previous <= 0xFFFF) o.HotKeyPrevious = static_cast<uint16_t>(previous);
  o.WaitFullScreen = Flag(ini, kChanger, "WaitFullScreen", o.WaitFullScreen);
  o.WaitBatterySaver = Flag(ini, kChanger, "WaitBatterySaver", o.WaitBatterySaver);
  o.ShuffleRound = Flag(ini, kChanger, "ShuffleRound", o.ShuffleRound);
  const int32_t position = ini.ReadInteger(kLibrary, "NewPosition", bgpAuto);
  if (position >= 0 && position < kBGPosCount) o.NewPosition = static_cast<TBGPos>(position);
  return o;
}

std::string OptionsText(const TOptions& o) {
  return Format(
      "[%s]\r\nWaitFullScreen=%d\r\nWaitBatterySaver=%d\r\nShuffleRound=%d\r\n[%s]\r\nPrevious=%u\r\n"
      "[%s]\r\nNewPosition=%u\r\n",
      kChanger, o.WaitFullScreen ? 1 : 0, o.WaitBatterySaver ? 1 : 0, o.ShuffleRound ? 1 : 0, kHotkeys,
      static_cast<unsigned>(o.HotKeyPrevious), kLibrary, static_cast<unsigned>(o.NewPosition));
}

TShuffleRound ParseShuffleRound(std::string_view text) {
  const IniFile ini(text);
  TShuffleRound r;
  const std::string seed = ini.ReadString(kRound, "Seed", "");
  const std::string list = ini.ReadString(kRound, "List", "");
  const int32_t count = ini.ReadInteger(kRound, "Count", 0);
  const int32_t position = ini.ReadInteger(kRound, "Position", -1);
  const int32_t avoid = ini.ReadInteger(kRound, "Avoid", -1);
  char* end = nullptr;
  const unsigned long long seedValue = std::strtoull(seed.c_str(), &end, 10);
  // An empty text also leaves end at a '\0', so emptiness is tested apart; "12x" stops at the x
  // and is refused.
  const bool seedOk = !seed.empty() && *end == '\0' && seedValue <= 0xFFFFFFFFull;
  const unsigned long long listValue = std::strtoull(list.c_str(), &end, 16);
  // Sixteen hex digits fill 64 bits, and a longer text is refused. In the test below, Position
  // equal to Count passes, as a round shown to its end, and Avoid may be -1 for no index.
  const bool listOk = !list.empty() && *end == '\0' && list.size() <= 16;
  // Anything out of place is no round: the next shuffle starts one.
  if (!seedOk || !listOk || count <= 0 || position < 0 || position > count || avoid < -1 || avoid >= count) return r;
  r.Seed = static_cast<uint32_t>(seedValue);
  r.List = listValue;
  r.Count = count;
  r.Position = position;
  r.Avoid = avoid;
  return r;
}

std::string ShuffleRoundText(const TShuffleRound& r) {
  return Format("[%s]\r\nSeed=%" PRIu32 "\r\nCount=%d\r\nList=%016" PRIx64 "\r\nPosition=%d\r\nAvoid=%d\r\n", kRound,
                r.Seed, r.Count, r.List, r.Position, r.Avoid);
}

}  // namespace tap
