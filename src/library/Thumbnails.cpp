#include "library/Thumbnails.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "model/Definitions.h"
#include "model/Endian.h"
#include "model/IniFile.h"
#include "render/JpegEncoder.h"
#include "render/PictureLoader.h"

namespace tap {

const char* const kThumbnailFileName = "thumbs.cache";
const char* const kLibraryViewFileName = "libview.cfg";

bool LoadThumbnailView(IFileSystem& fs, const std::string& dataPath) {
  try {
    const std::string path = dataPath + kLibraryViewFileName;
    if (!fs.FileExists(path)) return false;
    return IniFile(fs.ReadFile(path, 4096)).ReadBool("View", "Thumbnails", false);
  } catch (const std::exception&) {
    return false;
  }
}

void SaveThumbnailView(IFileSystem& fs, const std::string& dataPath, bool thumbnails) {
  try {
    WriteFileSafely(fs, dataPath + kLibraryViewFileName,
                    std::string("[View]\r\nThumbnails=") + (thumbnails ? "1" : "0") + "\r\n");
  } catch (const std::exception&) {
  }
}

namespace {

// The cache file: a header, the thumbnails one after another, then their index (the
// paths one after another, each path's hash, sorted, an entry for each in the same order)
// and a trailer that says where each part starts. Opening the file reads the hashes alone;
// a thumbnail is found by a binary search of them, then its entry and path are read.
// Numbers are little-endian.
constexpr char kMagic[8] = {'T', 'A', 'P', 'T', 'H', 'M', 'B', '2'};
constexpr char kEndMagic[8] = {'T', 'A', 'P', 'T', 'H', 'E', 'N', 'D'};
constexpr size_t kHeaderSize = 16;           // magic, edge, reserved
constexpr size_t kEntrySize = 40;            // path at, path length, size, time, thumbnail at, its length
constexpr size_t kTrailerSize = 40;          // paths at, hashes at, count, bytes of live thumbnails, end magic
constexpr uint64_t kMostHashes = 32u << 20;  // a larger count is a damaged file

// FNV-1a: the same on every machine, as the file outlives the program that wrote it.
uint64_t PathHash(std::string_view path) {
  uint64_t h = 14695981039346656037ull;
  for (char c : path) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

constexpr int kJpegQuality = 85;
// New thumbnails are written out once they take this much memory (a long scroll through a
// large library), not only when the window closes.
constexpr size_t kPendingBound = 16u << 20;

size_t PictureBytes(const Thumbnail& t) { return t.Picture.Pixels.size() * sizeof(uint32_t) + 64; }

}  // namespace

// --- Cache ---

ThumbnailCache::ThumbnailCache(IFileSystem& fs, std::string file, int edge, size_t memoryBound)
    : fs_(fs), file_(std::move(file)), edge_(edge), memoryBound_(memoryBound) {
  std::lock_guard lock(fileMutex_);
  OpenFile();
}

void ThumbnailCache::OpenFile() {
  reader_.reset();
  hashes_.clear();
  dead_ = 0;
  try {
    if (!fs_.FileExists(file_)) return;
    auto reader = fs_.OpenRead(file_);
    const uint64_t size = reader->Size();
    if (size < kHeaderSize + kTrailerSize) return;
    char head[kHeaderSize], tail[kTrailerSize];
    if (reader->ReadAt(0, head, kHeaderSize) != kHeaderSize ||
        reader->ReadAt(size - kTrailerSize, tail, kTrailerSize) != kTrailerSize)
      return;
    if (std::memcmp(head, kMagic, 8) != 0 || GetLe(head + 8, 4) != static_cast<uint64_t>(edge_) ||
        std::memcmp(tail + 32, kEndMagic, 8) != 0)
      return;  // another program's, another edge's, or cut short: started anew at the next save
    const uint64_t pathsAt = GetLe(tail, 8), hashesAt = GetLe(tail + 8, 8), count = GetLe(tail + 16, 8),
                   live = GetLe(tail + 24, 8), indexEnd = size - kTrailerSize;
    if (pathsAt < kHeaderSize || pathsAt > hashesAt || hashesAt > indexEnd || count > kMostHashes ||
        indexEnd - hashesAt != count * (8 + kEntrySize) || live > pathsAt - kHeaderSize)
      return;
    std::vector<uint64_t> hashes(static_cast<size_t>(count));
    std::string bytes(static_cast<size_t>(count * 8), '\0');
    if (reader->ReadAt(hashesAt, bytes.data(), bytes.size()) != bytes.size()) return;
    for (size_t i = 0; i < hashes.size(); ++i) hashes[i] = GetLe(bytes.data() + i * 8, 8);
    if (!std::is_sorted(hashes.begin(), hashes.end())) return;
    hashes_ = std::move(hashes);
    pathsAt_ = pathsAt;
    hashesAt_ = hashesAt;
    entriesAt_ = hashesAt + count * 8;
    dead_ = pathsAt - kHeaderSize - live;
    reader_ = std::move(reader);
  } catch (const std::exception&) {
    hashes_.clear();
    reader_.reset();
  }
}

namespace {

// An entry of the index, checked against the parts of the file it points into.
struct IndexEntry {
  uint64_t PathAt, PathLength;
  FileStamp Stamp;
  uint64_t Offset, Length;
};
std::optional<IndexEntry> ParseEntry(const char* at, uint64_t pathsAt, uint64_t hashesAt) {
  const IndexEntry e{GetLe(at, 8),
                     GetLe(at + 8, 4),
                     {GetLe(at + 12, 8), static_cast<int64_t>(GetLe(at + 20, 8))},
                     GetLe(at + 28, 8),
                     GetLe(at + 36, 4)};
  if (e.PathAt < pathsAt || e.PathAt > hashesAt || hashesAt - e.PathAt < e.PathLength) return std::nullopt;
  if (e.Offset < kHeaderSize || e.Offset > pathsAt || pathsAt - e.Offset < e.Length) return std::nullopt;
  return e;
}

}  // namespace

std::optional<ThumbnailCache::Stored> ThumbnailCache::Lookup(const std::string& path) const {
  if (!reader_) return std::nullopt;
  const auto [first, last] = std::equal_range(hashes_.begin(), hashes_.end(), PathHash(path));
  for (auto it = first; it != last; ++it) {
    char at[kEntrySize];
    const uint64_t k = static_cast<uint64_t>(it - hashes_.begin());
    if (reader_->ReadAt(entriesAt_ + k * kEntrySize, at, kEntrySize) != kEntrySize) return std::nullopt;
    const auto e = ParseEntry(at, pathsAt_, hashesAt_);
    if (!e || e->PathLength != path.size()) continue;
    std::string name(path.size(), '\0');
    if (reader_->ReadAt(e->PathAt, name.data(), name.size()) != name.size()) return std::nullopt;
    if (name == path) return Stored{e->Stamp, e->Offset, static_cast<uint32_t>(e->Length)};
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, ThumbnailCache::Stored>> ThumbnailCache::ReadIndex() const {
  std::vector<std::pair<std::string, Stored>> all;
  if (!reader_) return all;
  std::string paths(static_cast<size_t>(hashesAt_ - pathsAt_), '\0'), entries(hashes_.size() * kEntrySize, '\0');
  if (reader_->ReadAt(pathsAt_, paths.data(), paths.size()) != paths.size() ||
      reader_->ReadAt(entriesAt_, entries.data(), entries.size()) != entries.size())
    return all;
  all.reserve(hashes_.size());
  for (size_t k = 0; k < hashes_.size(); ++k)
    if (const auto e = ParseEntry(entries.data() + k * kEntrySize, pathsAt_, hashesAt_))
      all.emplace_back(paths.substr(static_cast<size_t>(e->PathAt - pathsAt_), static_cast<size_t>(e->PathLength)),
                       Stored{e->Stamp, e->Offset, static_cast<uint32_t>(e->Length)});
  return all;
}

ThumbnailPtr ThumbnailCache::Find(const std::string& path) const {
  std::lock_guard lock(memoryMutex_);
  const auto it = memory_.find(path);
  if (it == memory_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.Use);
  return it->second.Thumb;
}

ThumbnailPtr ThumbnailCache::Remember(const std::string& path, ThumbnailPtr thumb) {
  std::lock_guard lock(memoryMutex_);
  if (auto it = memory_.find(path); it != memory_.end()) {
    memoryBytes_ -= PictureBytes(*it->second.Thumb);
    uses_.erase(it->second.Use);
    memory_.erase(it);
  }
  uses_.push_front(path);
  memory_[path] = InMemory{thumb, uses_.begin()};
  memoryBytes_ += PictureBytes(*thumb);
  // The least recently drawn go first; the one just made always stays.
  while (memoryBytes_ > memoryBound_ && uses_.size() > 1) {
    const auto victim = memory_.find(uses_.back());
    memoryBytes_ -= PictureBytes(*victim->second.Thumb);
    memory_.erase(victim);
    uses_.pop_back();
  }
  return thumb;
}

ThumbnailPtr ThumbnailCache::LoadStored(const std::string& path, const FileStamp& stamp) {
  std::string jpeg;
  bool unreadable = false;
  {
    std::lock_guard lock(fileMutex_);
    if (const auto p = pending_.find(path); p != pending_.end()) {
      if (!(p->second.Stamp == stamp)) return nullptr;
      jpeg = p->second.Jpeg;
      unreadable = jpeg.empty();
    } else {
      try {
        const auto s = Lookup(path);
        if (!s || !(s->Stamp == stamp)) return nullptr;
        unreadable = s->Length == 0;
        jpeg.resize(s->Length);
        if (reader_->ReadAt(s->Offset, jpeg.data(), jpeg.size()) != jpeg.size()) return nullptr;
      } catch (const std::exception&) {
        return nullptr;
      }
    }
  }
  auto thumb = std::make_shared<Thumbnail>();
  thumb->Stamp = stamp;
  thumb->Unreadable = unreadable;
  if (!unreadable) {
    // What the file holds is only ever a thumbnail: one that says it is larger (a damaged
    // or crafted file) is not decoded, and is made again from its picture.
    PictureInfo info;
    if (!ProbePicture(bgtJPEG, jpeg, info) || info.Width > edge_ || info.Height > edge_) return nullptr;
    if (!DecodePicture(bgtJPEG, jpeg, LoadOptions{}, thumb->Picture)) return nullptr;
  }
  return Remember(path, std::move(thumb));
}

ThumbnailPtr ThumbnailCache::Put(const std::string& path, const FileStamp& stamp, TBitmap picture, bool unreadable) {
  auto thumb = std::make_shared<Thumbnail>();
  thumb->Stamp = stamp;
  thumb->Unreadable = unreadable;
  if (!unreadable) thumb->Picture = std::move(picture);
  // A file that is gone has no stamp; it is looked at again next time, not stored.
  const bool store = !(unreadable && stamp == FileStamp{});
  const std::string jpeg = store && !unreadable ? EncodeJpeg(thumb->Picture, kJpegQuality) : std::string();
  bool full = false;
  if (store && (unreadable || !jpeg.empty())) {
    std::lock_guard lock(fileMutex_);
    auto& slot = pending_[path];
    pendingBytes_ = pendingBytes_ - slot.Jpeg.size() + jpeg.size() + path.size();
    slot = Pending{stamp, jpeg};
    full = pendingBytes_ > kPendingBound;
  }
  ThumbnailPtr made = Remember(path, std::move(thumb));
  if (full) Save([](const std::string&) { return true; });
  return made;
}

void ThumbnailCache::Save(const std::function<bool(const std::string&)>& keep) {
  std::lock_guard lock(fileMutex_);
  struct Entry {
    const std::string* Name;
    FileStamp Stamp;
    const Stored* From = nullptr;  // in the old file
    const Pending* New = nullptr;
    uint64_t Offset = 0;  // where its bytes stand in the file written
    uint32_t Length = 0;
    bool Write = false;  // whether this pass writes its bytes
  };
  std::vector<Entry> entries;
  uint64_t dead = dead_;
  std::vector<std::pair<std::string, Stored>> stored;
  try {
    stored = ReadIndex();
  } catch (const std::exception&) {
    reader_.reset();  // unreadable now: written anew
  }
  for (const auto& [name, s] : stored) {
    if (pending_.count(name) || !keep(name)) {  // made again (the picture changed), or gone
      dead += s.Length;
      continue;
    }
    entries.push_back({&name, s.Stamp, &s, nullptr, s.Offset, 0, false});
  }
  for (const auto& [name, p] : pending_)
    if (keep(name)) entries.push_back({&name, p.Stamp, nullptr, &p, 0, 0, true});
  if (pending_.empty() && dead == dead_) return;

  // New thumbnails go after what the file holds, with a new index, so that a save costs
  // what it adds; once half the file is dead (old indexes, changed and dropped pictures)
  // it is written anew, in the old file's order so that it is read front to back.
  const uint64_t size = reader_ ? reader_->Size() : 0;
  const bool append = reader_ && dead * 2 <= size;
  if (!append) {
    for (Entry& e : entries) e.Write = true;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if ((a.From != nullptr) != (b.From != nullptr)) return a.From != nullptr;
      return a.From ? a.From->Offset < b.From->Offset : *a.Name < *b.Name;
    });
  }
  std::string chunk;
  uint64_t offset = append ? size : kHeaderSize;
  size_t next = 0;
  bool headerDone = append, indexDone = false;
  const ChunkSource chunks = [&]() -> std::string_view {
    chunk.clear();
    if (!headerDone) {
      headerDone = true;
      chunk.append(kMagic, 8);
      AppendLe(chunk, static_cast<uint64_t>(edge_), 4);
      AppendLe(chunk, 0, 4);
      return chunk;
    }
    // Thumbnails in pieces of about a megabyte.
    while (next < entries.size() && chunk.size() < (1u << 20)) {
      Entry& e = entries[next++];
      e.Length = e.From ? e.From->Length : static_cast<uint32_t>(e.New->Jpeg.size());
      if (e.Write) {
        const size_t at = chunk.size();
        if (e.From) {
          chunk.resize(at + e.Length);
          if (e.Length && reader_->ReadAt(e.From->Offset, chunk.data() + at, e.Length) != e.Length)
            throw EFileError("Cannot read file \"" + file_ + "\".");
        } else {
          chunk += e.New->Jpeg;
        }
        e.Offset = offset;
        offset += e.Length;
      }
    }
    if (!chunk.empty()) return chunk;
    if (!indexDone) {
      indexDone = true;
      const uint64_t pathsAt = offset;
      std::vector<uint64_t> pathAt(entries.size());
      uint64_t live = 0;
      for (size_t k = 0; k < entries.size(); ++k) {
        pathAt[k] = pathsAt + chunk.size();
        chunk += *entries[k].Name;
        live += entries[k].Length;
      }
      const uint64_t hashesAt = pathsAt + chunk.size();
      std::vector<std::pair<uint64_t, size_t>> byHash(entries.size());
      for (size_t k = 0; k < entries.size(); ++k) byHash[k] = {PathHash(*entries[k].Name), k};
      std::sort(byHash.begin(), byHash.end());
      for (const auto& [hash, k] : byHash) AppendLe(chunk, hash, 8);
      for (const auto& [hash, k] : byHash) {
        const Entry& e = entries[k];
        AppendLe(chunk, pathAt[k], 8);
        AppendLe(chunk, e.Name->size(), 4);
        AppendLe(chunk, e.Stamp.Size, 8);
        AppendLe(chunk, static_cast<uint64_t>(e.Stamp.Time), 8);
        AppendLe(chunk, e.Offset, 8);
        AppendLe(chunk, e.Length, 4);
      }
      AppendLe(chunk, pathsAt, 8);
      AppendLe(chunk, hashesAt, 8);
      AppendLe(chunk, entries.size(), 8);
      AppendLe(chunk, live, 8);
      chunk.append(kEndMagic, 8);
      return chunk;
    }
    return {};
  };
  try {
    if (append) {
      fs_.AppendFile(file_, chunks);
    } else {
      const std::string temp = file_ + ".new";
      try {
        fs_.WriteFile(temp, chunks);
        reader_.reset();  // the old file cannot be replaced while it is open
        fs_.MoveReplace(temp, file_);
      } catch (const std::exception&) {
        fs_.RemoveFile(temp);
        throw;
      }
    }
    pending_.clear();
    pendingBytes_ = 0;
  } catch (const std::exception&) {
    // A cut-short append leaves no sound trailer: the next opening starts anew.
  }
  OpenFile();
}

void SaveLibraryThumbnails(ThumbnailCache& cache, const TBGList& library) {
  std::unordered_set<std::string> paths;
  {
    RecordsLock lock;
    for (const TBGItem* item : library) paths.insert(item->FileName);
  }
  cache.Save([&paths](const std::string& path) { return paths.count(path) != 0; });
}

size_t ThumbnailCache::MemoryBytes() const {
  std::lock_guard lock(memoryMutex_);
  return memoryBytes_;
}

size_t ThumbnailCache::StoredCount() const {
  std::lock_guard lock(fileMutex_);
  return hashes_.size();
}

size_t ThumbnailCache::PendingCount() const {
  std::lock_guard lock(fileMutex_);
  return pending_.size();
}

// --- Loader ---

ThumbnailLoader::ThumbnailLoader(IFileSystem& fs, ThumbnailCache& cache, int workers, uint32_t background,
                                 std::function<void()> onWorkerStart, std::function<void()> onReady)
    : cache_(cache),
      background_(background),
      onWorkerStart_(std::move(onWorkerStart)),
      onReady_(std::move(onReady)),
      stoppable_(fs, stop_) {
  for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Run(); });
}

ThumbnailLoader::~ThumbnailLoader() { Stop(); }

void ThumbnailLoader::Want(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  queue_.clear();
  for (const std::string& path : paths)
    if (!busy_.count(path) && !cache_.Find(path) && std::find(queue_.begin(), queue_.end(), path) == queue_.end())
      queue_.push_back(path);
  wake_.notify_all();
}

void ThumbnailLoader::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

bool ThumbnailLoader::Idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && busy_.empty();
}

void ThumbnailLoader::Run() {
  if (onWorkerStart_) onWorkerStart_();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    busy_.insert(path);
    lock.unlock();

    bool made = false;
    try {
      const std::optional<FileStamp> stamp = stoppable_.Stamp(path);
      if (!stop_) {
        if (!stamp) {
          cache_.Put(path, FileStamp{}, TBitmap(), true);
          made = true;
        } else if (cache_.LoadStored(path, *stamp)) {
          made = true;
        } else {
          TBitmap picture;
          const int edge = cache_.Edge();
          const bool ok = LoadPictureFitted(stoppable_, path, edge, edge, background_, picture);
          if (!stop_) {  // a stop part-way is no verdict on the picture
            cache_.Put(path, *stamp, std::move(picture), !ok);
            made = true;
          }
        }
      }
    } catch (const std::exception&) {
      // Only a stop or a failing disk gets here; the picture is asked for again when shown.
    }
    if (made && onReady_) onReady_();

    lock.lock();
    busy_.erase(path);
  }
}

}  // namespace tap
