// JPEG pictures through libjpeg(-turbo): baseline and progressive, grayscale, RGB,
// CMYK and YCCK; shown upright by their EXIF orientation; decoded at a reduced scale when
// they are only ever shown much smaller.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

#include "render/JpegDecompress.h"
#include "render/JpegRestart.h"
#include "render/Orientation.h"
#include "render/PictureCodecs.h"
#include "render/RowRing.h"
#include "render/Scale.h"

namespace tap::detail {

namespace {

using namespace jpeg;

constexpr uint32_t kGrey = RGBPixel(128, 128, 128);
constexpr uint64_t kMaxBandedFileBytes = uint64_t{256} << 20;

// A picture whose restart markers cut it into runs of whole block rows, decoded on several
// threads at once, each run (a band) as a picture of its own made of its intervals. The
// rows come out exactly as one decoder makes them: a band is decoded with the first rows
// of the band below it, and those rows replace the first ones of that band, which were
// made without the row above them that the smoothing of subsampled colour reads.
class JpegBands {
 public:
  // The picture as its headers describe it, read by the decoder that found them.
  struct Shape {
    const RestartLayout* Layout = nullptr;
    unsigned Num = 8;           // the scale, num/8
    int Width = 0, Height = 0;  // of the output
    int ImageHeight = 0;        // of the picture as stored
    int RowPixels = 0;          // stored rows of one row of blocks (an MCU row)
    int OutRowsPerRow = 0;      // output rows of one MCU row
    int GranuleRows = 0;        // MCU rows between two places where a band may begin
    size_t GranuleIntervals = 0;
    size_t Intervals = 0;
  };

  // Nothing when the picture is too small to be worth cutting.
  static std::unique_ptr<JpegBands> Open(std::string_view data, const Shape& shape, int threads) {
    const Cut cut = CutOf(shape);
    if (!cut.Worth()) return nullptr;
    return std::unique_ptr<JpegBands>(new JpegBands(data, shape, cut.Granules, cut.PerBand, cut.Count, threads));
  }
  // Whether the picture is large enough to be cut at all.
  static bool Worth(const Shape& shape) { return CutOf(shape).Worth(); }

  ~JpegBands() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  JpegBands(const JpegBands&) = delete;
  JpegBands& operator=(const JpegBands&) = delete;

  bool Damaged() const { return damaged_; }
  int Count() const { return static_cast<int>(bands_.size()); }

  const uint32_t* Row(int y) {
    while (current_ < 0 || y >= bands_[static_cast<size_t>(current_)].End) Enter(current_ + 1);
    const Band& band = bands_[static_cast<size_t>(current_)];
    return band.Pixels.data() + static_cast<size_t>(y - band.Begin) * static_cast<size_t>(shape_.Width);
  }

 private:
  struct Cut {
    int Granules = 0, PerBand = 1, Count = 0;
    bool Worth() const { return Count >= 2; }
  };
  static Cut CutOf(const Shape& shape) {
    Cut cut;
    const int granuleOut = shape.GranuleRows * shape.OutRowsPerRow;
    const int mcuRows = (shape.ImageHeight + shape.RowPixels - 1) / shape.RowPixels;
    cut.Granules = (mcuRows + shape.GranuleRows - 1) / shape.GranuleRows;
    // Bands of about 32 MCU rows, each held in at most a few megabytes while it waits: a
    // band costs an extra MCU row or two of decoding, and its rows' memory.
    constexpr int64_t kBandBytes = 2 << 20;
    const int64_t rowBytes = int64_t{shape.Width} * 4;
    const int64_t byMemory = kBandBytes / (rowBytes * granuleOut);
    const int64_t byRows = std::max(1, 32 / shape.GranuleRows);
    cut.PerBand = static_cast<int>(std::max<int64_t>(1, std::min(byMemory, byRows)));
    cut.Count = (cut.Granules + cut.PerBand - 1) / cut.PerBand;
    return cut;
  }

  struct Band {
    int FirstGranule = 0, EndGranule = 0;
    int Begin = 0, End = 0;  // its output rows
    PixelVector Pixels;      // its rows, then the first ones of the next band
    bool Done = false;
    bool Damaged = false;
  };

  JpegBands(std::string_view data, const Shape& shape, int granules, int perBand, int count, int threads)
      : data_(data), shape_(shape), granules_(granules), upper_(shape.OutRowsPerRow / 2) {
    bands_.resize(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
      Band& band = bands_[static_cast<size_t>(b)];
      band.FirstGranule = b * perBand;
      band.EndGranule = std::min(granules, (b + 1) * perBand);
      band.Begin = band.FirstGranule * shape.GranuleRows * shape.OutRowsPerRow;
      band.End = b + 1 == count ? shape.Height : band.EndGranule * shape.GranuleRows * shape.OutRowsPerRow;
    }
    window_ = std::min(threads, count);
    for (int i = 0; i < window_; ++i) workers_.emplace_back([this] { Work(); });
  }

  // The first rows of band b + 1 that band b decodes for it.
  int ExtraRows(int b) const {
    if (static_cast<size_t>(b) + 1 >= bands_.size()) return 0;
    const Band& next = bands_[static_cast<size_t>(b) + 1];
    return std::min(upper_, next.End - next.Begin);
  }
  size_t PixelCount(int b) const {
    const Band& band = bands_[static_cast<size_t>(b)];
    return static_cast<size_t>(band.End - band.Begin + ExtraRows(b)) * static_cast<size_t>(shape_.Width);
  }

  // Moves the reader to band b: waits for it, gives it its first rows from the band above,
  // and hands that one's memory on to a band still to come.
  void Enter(int b) {
    std::unique_lock<std::mutex> lock(mutex_);
    Band& band = bands_[static_cast<size_t>(b)];
    wake_.wait(lock, [&] { return band.Done; });
    damaged_ = damaged_ || band.Damaged;
    if (b > 0) {
      Band& above = bands_[static_cast<size_t>(b - 1)];
      const size_t width = static_cast<size_t>(shape_.Width);
      std::copy_n(above.Pixels.data() + static_cast<size_t>(above.End - above.Begin) * width,
                  static_cast<size_t>(ExtraRows(b - 1)) * width, band.Pixels.data());
      spare_.push_back(std::move(above.Pixels));
    }
    current_ = b;
    lock.unlock();
    wake_.notify_all();
  }

  void Work() {
    RestartSlice slice;
    for (;;) {
      int b;
      PixelVector pixels;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // At most as many bands ahead of the reader as there are workers: memory stays
        // a few bands whatever the picture's height.
        wake_.wait(lock,
                   [&] { return stop_ || next_ >= static_cast<int>(bands_.size()) || next_ <= current_ + window_; });
        if (stop_ || next_ >= static_cast<int>(bands_.size())) return;
        b = next_++;
        if (!spare_.empty()) {
          pixels = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      bool damaged = true;
      try {
        pixels.resize(PixelCount(b));  // left unset: all are written
        damaged = !Decode(b, pixels.data(), slice);
      } catch (...) {  // out of memory: the picture does not load
        damaged = true;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        Band& band = bands_[static_cast<size_t>(b)];
        band.Pixels = std::move(pixels);
        band.Pixels.resize(PixelCount(b), kGrey);
        band.Damaged = damaged;
        band.Done = true;
      }
      wake_.notify_all();
    }
  }

  // Decodes band b, and the first rows of the next one, into pixels; false on damage,
  // after which the rest shows grey.
  bool Decode(int b, uint32_t* pixels, RestartSlice& slice) {
    const Band& band = bands_[static_cast<size_t>(b)];
    const bool last = static_cast<size_t>(b) + 1 == bands_.size();
    // The band below begins at a restart, and its first MCU row is decoded here; a
    // granule of one MCU row gets the one after it too, as the decoder may read ahead.
    const int end = last ? granules_ : std::min(granules_, band.EndGranule + (shape_.GranuleRows >= 2 ? 1 : 2));
    const size_t first = static_cast<size_t>(band.FirstGranule) * shape_.GranuleIntervals;
    const size_t endInterval = std::min(static_cast<size_t>(end) * shape_.GranuleIntervals, shape_.Intervals);
    const int top = band.FirstGranule * shape_.GranuleRows * shape_.RowPixels;
    const int bottom = std::min(end * shape_.GranuleRows * shape_.RowPixels, shape_.ImageHeight);
    SliceRestarts(data_, *shape_.Layout, first, endInterval, static_cast<uint16_t>(bottom - top), slice);
    const int rows = band.End - band.Begin + ExtraRows(b);
    const size_t width = static_cast<size_t>(shape_.Width);
    int r = 0;
    const bool good = [&] {
      Decompressor d(slice.Pieces);
      if (!ReadHeader(d) || !SetOutput(d, shape_.Num) ||
          d.cinfo.output_width != static_cast<JDIMENSION>(shape_.Width) ||
          static_cast<int>(d.cinfo.output_height) < rows || !Start(d))
        return false;
      std::vector<JSAMPLE> cmykRow(d.cmyk ? width * 4 : 0);
      for (; r < rows; ++r)
        if (stop_ || !ReadRow(d, pixels + static_cast<size_t>(r) * width, cmykRow)) return false;
      if (last) Finish(d);
      return !d.err.damaged && !d.input.ranOut;
    }();
    if (r < rows) std::fill(pixels + static_cast<size_t>(r) * width, pixels + static_cast<size_t>(rows) * width, kGrey);
    return good;
  }

  std::string_view data_;
  Shape shape_;
  int granules_;
  int upper_;  // output rows of an MCU row that the row above it shapes
  std::vector<Band> bands_;
  std::vector<PixelVector> spare_;  // memory of bands read, for bands to come
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int next_ = 0;      // the next band a worker takes
  int current_ = -1;  // the band the reader is in
  int window_ = 1;
  std::atomic<bool> stop_{false};
  bool damaged_ = false;
};

// Damage past the headers (a file cut short, corrupt entropy data) shows grey from there
// on and marks the picture damaged; the quick reader, which reads the headers alone,
// cannot tell.
class JpegRows : public RowSource {
 public:
  explicit JpegRows(std::string data) : data_(std::move(data)), d_(std::vector<std::string_view>{data_}) {}
  // Read a block at a time: a file is never held whole but to be cut into bands.
  explicit JpegRows(std::unique_ptr<IFileReader> file) : file_(std::move(file)), d_(*file_, 256 << 10) {}
  // The threads that read through the members are stopped and joined first, whatever the
  // order the members are declared in.
  ~JpegRows() override {
    ring_.reset();
    bands_.reset();
  }
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;

  // False when the headers cannot be read.
  bool Open(const LoadOptions& options) {
    if (!ReadHeader(d_) || !CanHoldItsScans(d_)) return false;
    orientation_ = Orientation(&d_.cinfo);
    if (!Prepare(d_, options, orientation_)) return false;
    num_ = d_.cinfo.scale_num;
    width_ = static_cast<int>(d_.cinfo.output_width);
    cropBottom_ = Height();  // the part looked at: all of it, unless cropped
    const bool crop = orientation_ == 1 && options.CropW > 0 && options.CropH > 0;
    const int threads = DecodeThreads(options);
    if (!crop && threads > 1 && OpenBands(threads)) return true;
    row_.assign(d_.cinfo.output_width, kGrey);
    if (d_.cmyk) cmykRow_.resize(size_t{d_.cinfo.output_width} * 4);
    good_ = Start(d_);
    if (good_ && crop) Crop(options);
    if (good_ && threads > 1 && Height() > 1) OpenAhead();
    return true;
  }
  int StoredOrientation() const { return orientation_; }
  int BandCount() const { return bands_ ? bands_->Count() : 1; }
  // Whether the picture as stored, at full scale, may be held whole (as the quick reader
  // decides it).
  bool StoredFitsWhole() const { return FitsWhole(d_.cinfo.image_width, d_.cinfo.image_height); }
  int Width() const override { return width_; }
  int Height() const override { return static_cast<int>(d_.cinfo.output_height); }
  bool Damaged() const override {
    if (bands_) return bands_->Damaged();
    return ring_ ? !good_ : !good_ || d_.err.damaged || d_.input.ranOut;
  }
  const uint32_t* Row(int y) override {
    if (bands_) return bands_->Row(y);
    const int step = StepOf(y);
    if (ring_) {
      const uint8_t* row = good_ && step >= 0 ? ring_->Take(step) : nullptr;
      if (step >= 0) good_ = row != nullptr;
      const bool looked = y >= cropTop_ && y < cropBottom_;
      return good_ && looked ? reinterpret_cast<const uint32_t*>(row) : row_.data();  // grey once damaged
    }
    for (; next_ <= step; ++next_) {
      if (good_) good_ = Walk(next_, row_.data());
      if (!good_) std::fill(row_.begin(), row_.end(), kGrey);
    }
    return row_.data();
  }

 private:
  // Decodes only the columns and rows of the part looked at.
  void Crop(const LoadOptions& o) {
    const int x0 = std::clamp(o.CropX, 0, width_), x1 = std::clamp(o.CropX + o.CropW, x0, width_);
    cropTop_ = std::clamp(o.CropY, 0, Height() - 1);  // at least one row
    cropBottom_ = std::clamp(o.CropY + o.CropH, cropTop_ + 1, Height());
    // A block's width more on each side: smoothing across the edge of the decoded columns
    // then makes the same pixels as a whole decode where they are looked at.
    const int margin = d_.cinfo.max_h_samp_factor * d_.cinfo.min_DCT_scaled_size;
    const int left = std::max(0, x0 - margin), right = std::min(width_, x1 + margin);
    JDIMENSION x = static_cast<JDIMENSION>(left), w = static_cast<JDIMENSION>(std::max(1, right - left));
    if (right - left < width_) {
      good_ = CropColumns(d_, x, w);
      cropLeft_ = static_cast<int>(x);
      if (d_.cmyk) cmykRow_.resize(size_t{w} * 4);
    }
  }

  // The walk over the rows, in steps: the rows above the part looked at passed over and
  // its first row decoded, then one step a row of it, then (when rows lie below it) one
  // more that passes over those and decodes the last row, as a skip to the end would read
  // nothing and damage there would go unseen. The last step finishes the decoder.
  int Steps() const { return (cropBottom_ - cropTop_) + (cropBottom_ < Height() ? 1 : 0); }
  // The step that gives row y: -1 above the part looked at, the last step below it.
  int StepOf(int y) const { return y < cropTop_ ? -1 : std::min(y, cropBottom_) - cropTop_; }
  bool Walk(int step, uint32_t* row) {
    const int below = Height() - cropBottom_;
    if (step == 0 && cropTop_ > 0 && !SkipRows(d_, cropTop_)) return false;
    if (step == cropBottom_ - cropTop_ && below > 1 && !SkipRows(d_, below - 1)) return false;
    if (!ReadRow(d_, row + cropLeft_, cmykRow_)) return false;
    if (step + 1 == Steps()) Finish(d_);
    return true;
  }

  // The walk run ahead on a thread of its own while the caller lays out the rows before,
  // so that the decode alone is the time it takes; the caller waits for the last step
  // only when it reads to the end. Damage anywhere is told through the ring: the
  // decoder's state is the ring thread's.
  void OpenAhead() {
    // Rows as wide as the picture's, the decoded columns at their place in them.
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    ring_ = std::make_unique<RowRing>(Steps(), rowBytes, [this](int step, uint8_t* into) {
      return Walk(step, reinterpret_cast<uint32_t*>(into)) && !d_.err.damaged && !d_.input.ranOut;
    });
  }

  // A picture with restart markers is decoded in bands on several threads, when it is
  // decoded whole.
  bool OpenBands(int threads) {
    const jpeg_decompress_struct& c = d_.cinfo;
    if (c.progressive_mode || c.arith_code || c.restart_interval == 0 || c.comps_in_scan != c.num_components ||
        (c.num_components == 1 && (c.max_h_samp_factor != 1 || c.max_v_samp_factor != 1)))
      return false;
    JpegBands::Shape shape;
    shape.RowPixels = 8 * c.max_v_samp_factor;
    const size_t perRow = (size_t{c.image_width} + 8u * c.max_h_samp_factor - 1) / (8u * c.max_h_samp_factor);
    const size_t mcuRows = (size_t{c.image_height} + shape.RowPixels - 1) / shape.RowPixels;
    const size_t interval = c.restart_interval, shared = std::gcd(interval, perRow);
    shape.GranuleRows = static_cast<int>(interval / shared);
    shape.GranuleIntervals = perRow / shared;
    shape.Intervals = (perRow * mcuRows + interval - 1) / interval;
    shape.Layout = &layout_;
    shape.Num = num_;
    shape.Width = width_;
    shape.Height = static_cast<int>(c.output_height);
    shape.ImageHeight = static_cast<int>(c.image_height);
    shape.OutRowsPerRow = c.max_v_samp_factor * static_cast<int>(num_);
    if (!JpegBands::Worth(shape)) return false;
    // The bands are cut from the whole file in memory, so a file is cut only up to a size
    // no photo reaches (memory should follow the screen, not the file); one not cut after
    // all is read a block at a time again.
    if (file_) {
      if (file_->Size() > kMaxBandedFileBytes) return false;
      data_.resize(static_cast<size_t>(file_->Size()));
      if (file_->ReadAt(0, data_.data(), data_.size()) == data_.size() &&
          FindRestartLayout(data_, static_cast<size_t>(d_.Position()), shape.Intervals, layout_))
        bands_ = JpegBands::Open(data_, shape, threads);
      if (!bands_) std::string().swap(data_);
    } else if (FindRestartLayout(data_, static_cast<size_t>(d_.Position()), shape.Intervals, layout_)) {
      bands_ = JpegBands::Open(data_, shape, threads);
    }
    return bands_ != nullptr;
  }

  std::unique_ptr<IFileReader> file_;
  std::string data_;  // the file's bytes, when they are held whole
  Decompressor d_;
  std::vector<uint32_t> row_;
  std::vector<JSAMPLE> cmykRow_;
  int width_ = 0;  // of the rows, whatever part of them is decoded
  int orientation_ = 1;
  int next_ = 0;  // the next step of the walk, in line
  bool good_ = false;
  int cropLeft_ = 0, cropTop_ = 0, cropBottom_ = 0;  // the part looked at
  unsigned num_ = 8;                                 // the scale, num/8
  RestartLayout layout_;
  std::unique_ptr<JpegBands> bands_;  // their threads read the members above
  std::unique_ptr<RowRing> ring_;
};

}  // namespace

bool ProbeJpeg(IFileReader& file, PictureInfo& info) {
  Decompressor d(file, 4096);
  // As the decoder opens it: headers that read, however the data after them ends.
  if (!ReadHeader(d)) return false;
  const int orientation = Orientation(&d.cinfo);
  // A picture not stored upright is turned whole, so it must fit whole.
  if (orientation > 1 && !FitsWhole(d.cinfo.image_width, d.cinfo.image_height)) return false;
  const bool swap = SwapsSides(orientation);
  info.Width = static_cast<int>(swap ? d.cinfo.image_height : d.cinfo.image_width);
  info.Height = static_cast<int>(swap ? d.cinfo.image_width : d.cinfo.image_height);
  return true;
}

int JpegBandCount(std::string data, const LoadOptions& options) {
  JpegRows rows(std::move(data));
  return rows.Open(options) ? rows.BandCount() : 0;
}

namespace {

std::unique_ptr<RowSource> OpenUpright(std::unique_ptr<JpegRows> rows, const LoadOptions& options) {
  if (!rows->Open(options)) return nullptr;
  const int orientation = rows->StoredOrientation();
  if (orientation <= 1) return rows;
  // Stored sideways or upside down: turned upright whole.
  if (!rows->StoredFitsWhole()) return nullptr;
  TBitmap bmp;
  bmp.Resize(rows->Width(), rows->Height());
  for (int y = 0; y < rows->Height(); ++y) {
    const uint32_t* r = rows->Row(y);
    std::copy(r, r + rows->Width(), bmp.Row(y));
  }
  // The turned copy cannot carry the decoder's word on damage: ask it here, once every row
  // (and the end of the data) has been read.
  rows->ReadToEnd();
  if (rows->Damaged()) return nullptr;
  return std::make_unique<OwnedBitmapRows>(Upright(bmp, orientation));
}

}  // namespace

std::unique_ptr<RowSource> OpenJpegRows(std::string data, const LoadOptions& options) {
  return OpenUpright(std::make_unique<JpegRows>(std::move(data)), options);
}

std::unique_ptr<RowSource> OpenJpegRows(std::unique_ptr<IFileReader> file, const LoadOptions& options) {
  return OpenUpright(std::make_unique<JpegRows>(std::move(file)), options);
}

// A JPEG may be far larger than the screen even compressed: read a block at a time.
const PictureCodec kJpegCodec{bgtJPEG, ProbeJpeg, OpenJpegRows, OpenJpegRows};

}  // namespace tap::detail
