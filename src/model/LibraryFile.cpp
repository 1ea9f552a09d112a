#include "model/LibraryFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <memory>
#include <vector>

#include "model/BGInfo.h"
#include "model/ChunksAhead.h"
#include "model/Names.h"
#include "model/Text.h"

namespace tap {

const char* const kLibraryFileName = "bglib.cfg";

namespace {

// First positions of the opening and closing tags of several tag names in one line,
// found in a single pass over its "<" characters; tag names match ignoring ASCII case.
// Finds the same places as searching the lower-cased line for each "<tag>" and "</tag>".
template <size_t N>
class TagScan {
 public:
  TagScan(std::string_view line, const std::array<std::string_view, N>& tags) : line_(line), tags_(tags) {
    open_.fill(std::string_view::npos);
    close_.fill(std::string_view::npos);
    for (size_t p = 0; p < line.size(); ++p) {
      if (line[p] != '<') continue;
      const bool closing = p + 1 < line.size() && line[p + 1] == '/';
      const size_t nameAt = p + (closing ? 2 : 1);
      if (nameAt >= line.size()) break;
      const char first = LowerAscii(line[nameAt]);
      for (size_t t = 0; t < N; ++t) {
        size_t& slot = closing ? close_[t] : open_[t];
        if (slot == std::string_view::npos && tags[t][0] == first && NameAt(nameAt, tags[t])) slot = p;
      }
    }
  }
  // The text between the first opening tag and the first closing tag; empty when either
  // is missing, when the closing one comes first, or when nothing lies between them.
  std::string_view Value(size_t t) const {
    const size_t o = open_[t], c = close_[t];
    if (o == std::string_view::npos || c == std::string_view::npos) return {};
    const size_t start = o + tags_[t].size() + 2;
    if (c <= start) return {};
    return line_.substr(start, c - start);
  }

 private:
  bool NameAt(size_t at, std::string_view tag) const {
    if (at + tag.size() >= line_.size() || line_[at + tag.size()] != '>') return false;
    for (size_t i = 0; i < tag.size(); ++i)
      if (LowerAscii(line_[at + i]) != tag[i]) return false;
    return true;
  }
  std::string_view line_;
  const std::array<std::string_view, N>& tags_;
  std::array<size_t, N> open_, close_;
};

enum { kFn, kCtg, kW, kH, kSz, kPos };
const std::array<std::string_view, 6> kLineTags = {"fn", "ctg", "w", "h", "sz", "pos"};

int32_t ToInt(std::string_view text) {
  int32_t v;
  if (!TryParseInt32(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return v;
}

// Writers of a line's parts at out, which has room for them; each returns the end of
// what it wrote. A million lines are written at a save, so each part is copied in place
// rather than appended to a growing text; the tags, of sizes known here, by fixed moves.
template <size_t N>
char* Put(char* out, const char (&tag)[N]) {
  std::memcpy(out, tag, N - 1);
  return out + N - 1;
}

char* Put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

template <size_t Open, size_t Close>
char* PutNumber(char* out, const char (&open)[Open], int32_t number, const char (&close)[Close]) {
  out = Put(out, open);
  out = std::to_chars(out, out + 11, number).ptr;  // "-2147483648" at most
  return Put(out, close);
}

// The room a line takes besides its name: the tags, five numbers and the line break.
constexpr size_t kLineRoom = sizeof "<fn></fn><ctg></ctg><w></w><h></h><sz></sz><pos></pos>\r\n" - 1 + 5 * 11;

// A million names are read at a start and written at a save, nearly all of them ASCII,
// which is the same in both forms.
void AssignStoredName(std::string& name, std::string_view stored) {
  if (IsAscii(stored))
    name.assign(stored);
  else
    name = NameFromStored(stored);
}

// Whether a name holds bytes no Windows file name holds (line breaks, "<", ">"). The C
// library's search looks at many bytes a step; it also stops at a zero byte, past which
// it goes on.
bool HoldsForeignBytes(const std::string& name) {
  for (size_t from = 0; from < name.size(); ++from) {
    from += std::strcspn(name.c_str() + from, "\r\n<>");
    if (from < name.size() && name[from] != '\0') return true;
  }
  return false;
}

// The name a line stores for a record. No Windows file name holds a line break, "<" or ">";
// written out, such a name would split into extra records or read back as other tags at
// the next start (a damaged favorite becomes the current background so). It is written
// empty: none. A name of other than ASCII is stored in its file form (spare: its room).
std::string_view LineName(const TBGItem& item, std::string& spare) {
  if (HoldsForeignBytes(item.FileName)) return {};
  if (IsAscii(item.FileName)) return item.FileName;
  spare = StoredName(item.FileName);
  return spare;
}

// Writes a record's line with its stored name at out, which has room for it.
char* PutLine(char* out, const TBGItem& item, std::string_view name) {
  out = Put(out, "<fn>");
  out = Put(out, name);
  out = Put(out, "</fn>");
  out = PutNumber(out, "<ctg>", item.Category, "</ctg>");
  out = PutNumber(out, "<w>", item.Width, "</w>");
  out = PutNumber(out, "<h>", item.Height, "</h>");
  out = PutNumber(out, "<sz>", item.FileSize, "</sz>");
  out = PutNumber(out, "<pos>", item.Position, "</pos>");
  return Put(out, "\r\n");
}

// Reads a line laid out exactly as the writer lays it out. Since a file name holds no "<",
// every tag then stands first where it is expected, and the values equal those of the
// general lookup. False, with item partly filled, for any other layout.
bool ParseWrittenLine(std::string_view line, TBGItem& item) {
  size_t p = 0;
  auto take = [&](std::string_view s) {
    if (line.size() - p < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (line[p + i] != s[i]) return false;
    p += s.size();
    return true;
  };
  auto number = [&](std::string_view tag, auto& field) {
    // The writer's own form (a sign, then up to ten digits) is read as it is scanned; any
    // other goes to the general number reader.
    const bool negative = p < line.size() && line[p] == '-';
    size_t close = p + negative;
    int64_t v = 0;
    const size_t digits = close;
    while (close < line.size() && close - digits < 11 && line[close] >= '0' && line[close] <= '9')
      v = v * 10 + (line[close++] - '0');
    if (negative) v = -v;
    if (close == digits || close == line.size() || line[close] != '<' || v < INT32_MIN || v > INT32_MAX) {
      int32_t general;
      close = line.find('<', p);
      if (close == std::string_view::npos || !TryParseInt32(line.substr(p, close - p), general)) return false;
      v = general;
    }
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    p = close;
    return take("</") && take(tag) && take(">");
  };
  if (!take("<fn>")) return false;
  const size_t close = line.find('<', p);
  if (close == std::string_view::npos) return false;
  AssignStoredName(item.FileName, line.substr(p, close - p));
  p = close;
  int32_t pos = 0;
  if (!(take("</fn>") && take("<ctg>") && number("ctg", item.Category) && take("<w>") && number("w", item.Width) &&
        take("<h>") && number("h", item.Height) && take("<sz>") && number("sz", item.FileSize) && take("<pos>") &&
        number("pos", pos) && p == line.size()))
    return false;
  item.Position = static_cast<TBGPos>(pos & 0xFF);
  UpdateBGTexts(item);
  return true;
}

void ParseLine(std::string_view line, TBGItem& item) {
  if (ParseWrittenLine(line, item)) return;
  const TagScan<6> tags(line, kLineTags);
  AssignStoredName(item.FileName, tags.Value(kFn));
  item.Category = ToInt(tags.Value(kCtg));
  item.Width = ToInt(tags.Value(kW));
  item.Height = ToInt(tags.Value(kH));
  item.FileSize = ToInt(tags.Value(kSz));
  item.Position = static_cast<TBGPos>(ToInt(tags.Value(kPos)) & 0xFF);
  UpdateBGTexts(item);
}

// Blanks and control characters only (an old editor's end-of-file mark, ^Z, among them).
bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Hands each line of a file and its number to visit, reading a block at a time, so a
// large library is never held whole beside its records. A carriage return, a line feed or
// the pair end a line; a final break adds no line. In each block the next carriage return
// and line feed are each searched for only once the split has passed the last one found,
// so it stays linear whichever breaks are used.
template <class Visit>
void ForEachLine(IFileReader& file, Visit visit) {
  constexpr size_t kBlock = size_t{1} << 16;  // small: a new page costs more than a read
  std::string buffer;                         // the line a block ended in, then the next block
  uint64_t offset = 0;
  int lineNo = 1;
  for (bool atEnd = false; !atEnd;) {
    const size_t kept = buffer.size();
    buffer.resize(kept + kBlock);
    const size_t got = file.ReadAt(offset, buffer.data() + kept, kBlock);
    offset += got;
    buffer.resize(kept + got);
    atEnd = got < kBlock;
    const char* p = buffer.data();
    const char* const end = p + buffer.size();
    auto next = [end](const char* from, char c) {
      const void* hit = std::memchr(from, c, static_cast<size_t>(end - from));
      return hit ? static_cast<const char*>(hit) : end;
    };
    // What was kept of the last block holds no break but perhaps at its end: searching it
    // again would make a long line (a damaged file) cost its length for every block.
    const char* const fresh = p + (kept > 0 ? kept - 1 : 0);
    const char* cr = next(fresh, '\r');
    const char* lf = next(fresh, '\n');
    for (;;) {
      if (cr < p) cr = next(p, '\r');
      if (lf < p) lf = next(p, '\n');
      const char* q = cr < lf ? cr : lf;
      // A line still open at the block's end, or a carriage return the next block may
      // pair with a line feed, waits for the next block.
      if (!atEnd && (q == end || q + 1 == end)) break;
      if (q == end && p == end) break;
      visit(std::string_view(p, static_cast<size_t>(q - p)), lineNo++);
      if (q < end && *q == '\r' && q + 1 == lf) ++q;
      p = q < end ? q + 1 : end;
    }
    buffer.erase(0, static_cast<size_t>(p - buffer.data()));
  }
}

}  // namespace

std::string GetTagValue(std::string_view line, std::string_view tag) {
  if (tag.empty()) return std::string();
  const std::string lowerTag = LowerAscii(tag);
  const std::array<std::string_view, 1> tags = {lowerTag};
  return std::string(TagScan<1>(line, tags).Value(0));
}

LoadBGLibResult LoadBGLib(IFileSystem& fs, const std::string& dataPath, TBGList& list, TBGItem& current) {
  LoadBGLibResult result;
  list.Clear();
  const std::string path = dataPath + kLibraryFileName;
  if (!fs.FileExists(path)) return result;
  result.FileFound = true;
  const std::unique_ptr<IFileReader> file = fs.OpenRead(path);
  list.Reserve(static_cast<int>(std::min<uint64_t>(file->Size() / 100, INT32_MAX)));
  // Blank lines (a stray break, CR CR LF endings) are no records and no damage; the
  // current background is the last line that is not blank, so each record read waits
  // until another line shows it was not the last.
  std::unique_ptr<TBGItem> last;
  ForEachLine(*file, [&](std::string_view line, int lineNo) {
    if (IsBlank(line)) return;
    if (last) list.Add(last.release());
    auto item = std::make_unique<TBGItem>();
    try {
      ParseLine(line, *item);
    } catch (const EConvertError& e) {
      if (result.SkippedLines++ == 0) {
        result.FirstBadLine = lineNo;
        result.FirstError = e.what();
      }
      return;
    }
    last = std::move(item);
  });
  if (last) current = std::move(*last);
  return result;
}

ChunkSource BGLibChunks(const TBGList& list, const TBGItem& current) {
  // Used again for every piece: large enough that the file system takes few writes (each
  // costs as much as many bytes), small enough to stay in a core's cache as it is made.
  constexpr size_t kChunk = size_t{1} << 18;
  return [&list, &current, next = 0, text = std::string(), spare = std::string()]() mutable -> std::string_view {
    if (text.empty()) text.resize(kChunk);
    size_t used = 0;
    for (const int count = list.Count(); next <= count; ++next) {
      const TBGItem& item = next < count ? *list[next] : current;
      const std::string_view name = LineName(item, spare);
      const size_t room = name.size() + kLineRoom;
      if (used + room > text.size()) {
        if (used > 0) break;  // the line starts the next piece
        text.resize(room);    // a line longer than a piece is one by itself
      }
      used = static_cast<size_t>(PutLine(text.data() + used, item, name) - text.data());
    }
    return std::string_view(text.data(), used);
  };
}

std::string BGLibText(const TBGList& list, const TBGItem& current) {
  std::string text;
  const ChunkSource chunks = BGLibChunks(list, current);
  for (std::string_view piece = chunks(); !piece.empty(); piece = chunks()) text += piece;
  return text;
}

void SaveBGLib(IFileSystem& fs, const std::string& dataPath, const TBGList& list, const TBGItem& current) {
  WriteFileSafely(fs, dataPath + kLibraryFileName, MadeAhead(BGLibChunks(list, current)));
}

std::string BackupBGLib(IFileSystem& fs, const std::string& dataPath) {
  return BackupFile(fs, dataPath, kLibraryFileName);
}

}  // namespace tap
