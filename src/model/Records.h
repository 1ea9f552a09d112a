// The three fixed-size configuration records and their exact byte images: numbers are
// little-endian, texts are ShortStrings (a length byte and a fixed-size character field)
// and padding bytes are carried along unchanged, so a record read and written again
// gives the same bytes on every build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/DateTime.h"
#include "model/Definitions.h"
#include "model/Names.h"

namespace tap {

// A length byte followed by N character bytes. Bytes past the length are kept as read.
// The text is UTF-8; the bytes hold it as the record files store names (Names.h).
template <size_t N>
struct ShortString {
  static constexpr size_t kCapacity = N;
  std::array<uint8_t, N + 1> Bytes{};

  // A length byte above the capacity only occurs in a damaged file; it reads as full.
  size_t Length() const { return Bytes[0] > N ? N : Bytes[0]; }
  std::string_view Stored() const { return {reinterpret_cast<const char*>(Bytes.data() + 1), Length()}; }
  std::string Text() const { return NameFromStored(Stored()); }
  // Whether text is stored whole.
  static bool Holds(std::string_view text) { return StoredName(text).size() <= N; }
  // Stores text, cut to what N bytes hold (a UTF-8 form between characters); the bytes
  // past it keep what they held.
  void Assign(std::string_view text) {
    const std::string stored = StoredName(text);
    std::string_view cut = stored;
    if (cut.size() > N)
      cut = cut.starts_with(kUtf8Marker)
                ? cut.substr(
                      0, kUtf8Marker.size() + CutUtf8(cut.substr(kUtf8Marker.size()), N - kUtf8Marker.size()).size())
                : cut.substr(0, N);
    Bytes[0] = static_cast<uint8_t>(cut.size());
    for (size_t i = 0; i < cut.size(); ++i) Bytes[1 + i] = static_cast<uint8_t>(cut[i]);
  }
  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  bool operator==(const ShortString&) const = default;
};

using TChangerMode = int32_t;
enum : TChangerMode { cmDisabled = 0, cmOnStartup = 1, cmInterval = 2, cmEveryNDays = 3 };

constexpr int kMaxReminders = 100;
constexpr int kMaxCategories = 100;
constexpr int kLibColumnCount = 7;

struct TReminder {
  ShortString<30> Caption;
  std::array<uint8_t, 1> Pad31{};
  int32_t Year = 0;   // 0: every year
  int32_t Month = 0;  // 0: every month, else 1..12
  int32_t Day = 0;    // 1..31
  bool operator==(const TReminder&) const = default;
};

struct TBGSetting {
  static constexpr size_t kSize = 5328;
  static constexpr const char* kFileName = "setting.cfg";

  TChangerMode ChangerMode = cmDisabled;
  int32_t Sequence = 0;
  int32_t Interval = 0;
  int32_t DayInterval = 0;
  bool AutoStart = false;
  bool AutoExit = false;
  std::array<uint8_t, 6> Pad18{};
  TDateTime LastChangeDate = 0;
  ShortString<255> FavFile;
  TBGPos FavPos = bgpAuto;
  std::array<uint8_t, 7> Pad289{};
  bool CalOn = false;
  ShortString<30> CalStyle;
  double CalX = 0;
  double CalY = 0;
  int32_t CalTextMode = 0;
  ShortString<30> CalText;
  std::array<uint8_t, 1> Pad379{};
  int32_t CalAlpha = 0;
  int32_t ReminderCount = 0;
  bool AutoDelReminders = false;
  std::array<uint8_t, 3> Pad389{};
  std::array<TReminder, kMaxReminders> Reminders{};
  uint16_t HotKeyBG = 0;
  uint16_t HotKeyFav = 0;
  uint16_t HotKeyClear = 0;
  std::array<uint8_t, 2> Pad4798{};
  bool AutoUpdate = false;
  std::array<uint8_t, 7> Pad4801{};
  TDateTime LastCheckTime = 0;
  ShortString<255> LastCheckOutcome;
  ShortString<255> LastCheckURL;
  bool operator==(const TBGSetting&) const = default;
};

struct TBGCategories {
  static constexpr size_t kSize = 3108;
  static constexpr const char* kFileName = "category.cfg";

  std::array<ShortString<30>, kMaxCategories> Names{};
  int32_t Count = 0;
  int32_t Current = 0;  // -1: all backgrounds
  bool operator==(const TBGCategories&) const = default;
};

struct TLibColumn {
  bool Visible = false;
  ShortString<10> Caption;
  int32_t Width = 0;
  bool operator==(const TLibColumn&) const = default;
};

struct TLibOption {
  static constexpr size_t kSize = 116;
  static constexpr const char* kFileName = "liboption.cfg";

  std::array<TLibColumn, kLibColumnCount> Columns{};
  bool AltColor = false;
  std::array<uint8_t, 3> Pad113{};
  bool operator==(const TLibOption&) const = default;
};

// The record's bytes as they stand in its file.
std::string RecordToBytes(const TBGSetting& r);
std::string RecordToBytes(const TBGCategories& r);
std::string RecordToBytes(const TLibOption& r);
// Fills the record from the first kSize bytes of bytes, which must hold at least that many.
void RecordFromBytes(std::string_view bytes, TBGSetting& r);
void RecordFromBytes(std::string_view bytes, TBGCategories& r);
void RecordFromBytes(std::string_view bytes, TLibOption& r);

}  // namespace tap
