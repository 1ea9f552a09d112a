/*
 * Converts the three records to and from byte images of fixed size, with numbers little-endian and
 * each field at a stated offset, so the files do not depend on how the compiler lays out the
 * structs. Reader and Writer offer the same method names, so one Fields template per record drives
 * both loading and saving. ToBytes and FromBytes supply the image and the bounds it is checked
 * against. Moving an offset changes both directions together and makes existing files read
 * wrongly.
 */
#include "model/Records.h"

#include <cstring>
#include <stdexcept>

#include "model/Endian.h"

namespace tap {

namespace {

// Copies fields out of a record image. Every access is checked against the image's size.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : p_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

  void U8(size_t off, uint8_t& v) { v = At(off, 1)[0]; }
  // Any byte but 0 is true, and Writer puts back 1, so a stored 2 does not survive a save.
  void Bool(size_t off, bool& v) { v = At(off, 1)[0] != 0; }
  void U16(size_t off, uint16_t& v) { v = static_cast<uint16_t>(GetLe(At(off, 2), 2)); }
  void I32(size_t off, int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(GetLe(At(off, 4), 4))); }
  void F64(size_t off, double& v) {
    const uint64_t bits = GetLe(At(off, 8), 8);
    std::memcpy(&v, &bits, 8);
  }
  template <size_t N>
  void Raw(size_t off, std::array<uint8_t, N>& v) {
    std::memcpy(v.data(), At(off, N), N);
  }
  template <size_t N>
  void Str(size_t off, ShortString<N>& s) {
    // The whole array is copied, whatever lies past the text included, so unused bytes come back
    // as they were.
    Raw(off, s.Bytes);
  }

 private:
  const uint8_t* At(size_t off, size_t size) const {
    // This guards against a wrong offset in the lists below, not a damaged file: FromBytes has
    // already checked the length.
    if (off + size > n_) throw std::logic_error("record field outside its image");
    return p_ + off;
  }
  const uint8_t* p_;
  size_t n_;
};

// Writes fields into a record image.
class Writer {
 public:
  explicit Writer(std::string& bytes) : p_(reinterpret_cast<uint8_t*>(bytes.data())), n_(bytes.size()) {}

  void U8(size_t off, const uint8_t& v) { At(off, 1)[0] = v; }
  void Bool(size_t off, const bool& v) { At(off, 1)[0] = v ? 1 : 0; }
  void U16(size_t off, const uint16_t& v) { PutLe(At(off, 2), v, 2); }
  void I32(size_t off, const int32_t& v) { PutLe(At(off, 4), static_cast<uint32_t>(v), 4); }
  void F64(size_t off, const double& v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(At(off, 8), bits, 8);
  }
  template <size_t N>
  void Raw(size_t off, const std::array<uint8_t, N>& v) {
    std::memcpy(At(off, N), v.data(), N);
  }
  template <size_t N>
  void Str(size_t off, const ShortString<N>& s) {
    Raw(off, s.Bytes);
  }

 private:
  uint8_t* At(size_t off, size_t size) {
    if (off + size > n_) throw std::logic_error("record field outside its image");
    return p_ + off;
  }
  uint8_t* p_;
  size_t n_;
};

// One list of fields and offsets per record serves both directions; Rec is the record,
// const when writing.
template <class Io, class Rec>
void Reminder(Io& io, size_t base, Rec& r) {
  // An entry takes 44 bytes: the caption 0 to 30, one pad byte, then three 4-byte numbers from 32.
  io.Str(base + 0, r.Caption);
  io.Raw(base + 31, r.Pad31);
  io.I32(base + 32, r.Year);
  io.I32(base + 36, r.Month);
  io.I32(base + 40, r.Day);
}

// The last parameter is a tag that is never read: it selects the overload, as Rec is const in one
// direction and not in the other.
template <class Io, class Rec>
void Fields(Io& io, Rec& r, const TBGSetting*) {
  io.I32(0, r.ChangerMode);
  io.I32(4, r.Sequence);
  io.I32(8, r.Interval);
  io.I32(12, r.DayInterval);
  io.Bool(16, r.AutoStart);
  io.Bool(17, r.AutoExit);
  // Padding is carried as a field so that a load and save keep its bytes; these six bring the
  // double to offset 24.
  io.Raw(18, r.Pad18);
  io.F64(24, r.LastChangeDate);
  io.Str(32, r.FavFile);
  io.U8(288, r.FavPos);
  io.Raw(289, r.Pad289);
  io.Bool(296, r.CalOn);
  io.Str(297, r.CalStyle);
  io.F64(328, r.CalX);
  io.F64(336, r.CalY);
  io.I32(344, r.CalTextMode);
  io.Str(348, r.CalText);
  io.Raw(379, r.Pad379);
  io.I32(380, r.CalAlpha);
  io.I32(384, r.ReminderCount);
  io.Bool(388, r.AutoDelReminders);
  io.Raw(389, r.Pad389);
  // Room for 100 entries: 392 + 44 * 100 = 4792, where the hotkeys begin.
  for (size_t i = 0; i < kMaxReminders; ++i) Reminder(io, 392 + 44 * i, r.Reminders[i]);
  io.U16(4792, r.HotKeyBG);
  io.U16(4794, r.HotKeyFav);
  io.U16(4796, r.HotKeyClear);
  io.Raw(4798, r.Pad4798);
  io.Bool(4800, r.AutoUpdate);
  io.Raw(4801, r.Pad4801);
  io.F64(4808, r.LastCheckTime);
  io.Str(4816, r.LastCheckOutcome);
  io.Str(5072, r.LastCheckURL);
}

template <class Io, class Rec>
void Fields(Io& io, Rec& r, const TBGCategories*) {
  for (size_t i = 0; i < kMaxCategories; ++i) io.Str(31 * i, r.Names[i]);
  io.I32(3100, r.Count);
  io.I32(3104, r.Current);
}

template <class Io, class Rec>
void Fields(Io& io, Rec& r, const TLibOption*) {
  for (size_t i = 0; i < kLibColumnCount; ++i) {
    // Each column takes 16 bytes, so the seven slots end at 112, where AltColor follows.
    io.Bool(16 * i + 0, r.Columns[i].Visible);
    io.Str(16 * i + 1, r.Columns[i].Caption);
    io.I32(16 * i + 12, r.Columns[i].Width);
  }
  io.Bool(112, r.AltColor);
  io.Raw(113, r.Pad113);
}

template <class T>
std::string ToBytes(const T& r) {
  // The image has its full size from the start, since Writer only fills it; a byte no field covers
  // stays 0.
  std::string bytes(T::kSize, '\0');
  Writer w(bytes);
  Fields(w, r, static_cast<const T*>(nullptr));
  return bytes;
}

template <class T>
void FromBytes(std::string_view bytes, T& r) {
  if (bytes.size() < T::kSize) throw std::logic_error("record image too short");
  Reader rd(bytes.substr(0, T::kSize));
  // Filling a temporary leaves the caller's record untouched if a field throws.
  T tmp;
  Fields(rd, tmp, static_cast<const T*>(nullptr));
  r = tmp;
}

}  // namespace

std::string RecordToBytes(const TBGSetting& r) { return ToBytes(r); }
std::string RecordToBytes(const TBGCategories& r) { return ToBytes(r); }
std::string RecordToBytes(const TLibOption& r) { return ToBytes(r); }
void RecordFromBytes(std::string_view bytes, TBGSetting& r) { FromBytes(bytes, r); }
void RecordFromBytes(std::string_view bytes, TBGCategories& r) { FromBytes(bytes, r); }
void RecordFromBytes(std::string_view bytes, TLibOption& r) { FromBytes(bytes, r); }

}  // namespace tap
