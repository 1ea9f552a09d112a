// JPEG pictures through libjpeg(-turbo): baseline and progressive, grayscale, RGB,
// CMYK and YCCK; shown upright by their EXIF orientation; decoded at a reduced scale when
// they are only ever shown much smaller.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

#include "render/PictureLoader.h"
#include "render/Scale.h"

namespace tap::detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  bool damaged = false;  // the entropy data was corrupt or cut short
};

void OnError(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}
// libjpeg decodes past damage in the entropy data with a warning; those warnings mark the
// picture damaged. Others (stray bytes between markers, which many cameras write) do not.
void OnEmit(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
      reinterpret_cast<ErrorManager*>(cinfo->err)->damaged = true;
      break;
    default:
      break;
  }
}

// A source over bytes in memory that remembers whether it ran out, so a caller holding
// only the file's beginning can tell "needs more" from "damaged".
struct Source {
  jpeg_source_mgr pub;
  bool ranOut = false;
};

const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  src->ranOut = true;
  src->pub.next_input_byte = kFakeEOI;
  src->pub.bytes_in_buffer = 2;
  return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  if (count <= 0) return;
  if (static_cast<size_t>(count) > src->pub.bytes_in_buffer) {
    FillInput(cinfo);
    return;
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}
void TermSource(j_decompress_ptr) {}

// A source over a file read piece by piece, whose skipped segments (large EXIF thumbnails,
// colour profiles) are passed over without being read: the headers alone cost a few reads.
struct FileSource {
  jpeg_source_mgr pub;
  IFileReader* file = nullptr;
  uint64_t pos = 0;  // of the next piece
  JOCTET buffer[4096];
};

boolean FillFromFile(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  size_t got = 0;
  try {
    got = src->pos < src->file->Size() ? src->file->ReadAt(src->pos, src->buffer, sizeof src->buffer) : 0;
  } catch (const EFileError&) {
    got = 0;
  }
  if (got == 0) {
    src->pub.next_input_byte = kFakeEOI;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  src->pos += got;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  return TRUE;
}
void SkipInFile(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  if (count <= 0) return;
  if (static_cast<size_t>(count) <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
    return;
  }
  src->pos += static_cast<uint64_t>(count) - src->pub.bytes_in_buffer;
  src->pub.bytes_in_buffer = 0;
}

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  Source src{};
  jpeg_progress_mgr progress{};
  bool cmyk = false;
  jpeg_source_mgr* source = &src.pub;  // what the headers and rows are read from
  explicit Decompressor(std::string_view data) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = &OnError;
    err.pub.output_message = &OnMessage;
    err.pub.emit_message = &OnEmit;
    src.pub.init_source = &InitSource;
    src.pub.fill_input_buffer = &FillInput;
    src.pub.skip_input_data = &SkipInput;
    src.pub.resync_to_restart = &jpeg_resync_to_restart;
    src.pub.term_source = &TermSource;
    src.pub.next_input_byte = reinterpret_cast<const JOCTET*>(data.data());
    src.pub.bytes_in_buffer = data.size();
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// The EXIF orientation (1..8) from an APP1 marker, or 1.
int Orientation(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 14) continue;
    const uint8_t* d = m->data;
    if (std::memcmp(d, "Exif\0\0", 6) != 0) continue;
    const uint8_t* t = d + 6;
    const size_t n = m->data_length - 6;
    const bool le = t[0] == 'I' && t[1] == 'I';
    if (!le && !(t[0] == 'M' && t[1] == 'M')) continue;
    auto u16 = [&](size_t o) -> uint32_t { return le ? t[o] | (t[o + 1] << 8) : (t[o] << 8) | t[o + 1]; };
    auto u32 = [&](size_t o) -> uint32_t { return le ? u16(o) | (u16(o + 2) << 16) : (u16(o) << 16) | u16(o + 2); };
    const uint32_t ifd = u32(4);
    if (ifd < 8 || ifd > n - 2) continue;
    const uint32_t entries = u16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t e = ifd + 2 + 12 * size_t{i};
      if (e + 12 > n) break;
      if (u16(e) == 0x0112 && u16(e + 2) == 3) {
        const uint32_t v = u16(e + 8);
        return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
      }
    }
  }
  return 1;
}

bool SwapsSides(int orientation) { return orientation >= 5; }

// A progressive (or any multi-scan) picture keeps every DCT coefficient until its last
// scan: two bytes a sample of each component, at the component's own resolution.
uint64_t CoefficientBytes(const jpeg_decompress_struct& c) {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&c))) return 0;
  int maxH = 1, maxV = 1;
  for (int i = 0; i < c.num_components; ++i) {
    maxH = std::max(maxH, c.comp_info[i].h_samp_factor);
    maxV = std::max(maxV, c.comp_info[i].v_samp_factor);
  }
  uint64_t bytes = 0;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    // Whole MCUs of blocks, as the decoder allocates them.
    const uint64_t mcusX = (uint64_t{c.image_width} + 8u * maxH - 1) / (8u * maxH);
    const uint64_t mcusY = (uint64_t{c.image_height} + 8u * maxV - 1) / (8u * maxV);
    bytes += mcusX * comp.h_samp_factor * mcusY * comp.v_samp_factor * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

// Ends the decoding of a picture with more scans than any real one has: each scan walks
// the whole picture, so a few kilobytes of empty scans could hold the program for minutes.
void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxJpegScans) {
    cinfo->err->msg_code = JERR_NOT_COMPILED;  // any code: the picture ends here
    cinfo->err->error_exit(cinfo);
  }
}

// Reads the headers. False when they cannot be read, or when the picture would need more
// memory than a picture may take.
bool ReadHeader(Decompressor& d) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.src = d.source;
  // The coefficient buffer is libjpeg's only large allocation; past this it fails cleanly
  // instead of taking the machine's memory.
  d.cinfo.mem->max_memory_to_use = static_cast<long>(kMaxJpegCoefficientBytes + (16 << 20));
  d.progress.progress_monitor = &OnProgress;
  d.cinfo.progress = &d.progress;
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  return SaneSize(d.cinfo.image_width, d.cinfo.image_height) && CoefficientBytes(d.cinfo) <= kMaxJpegCoefficientBytes;
}

// Turns a picture stored sideways or upside down upright.
TBitmap Upright(const TBitmap& in, int orientation) {
  if (orientation <= 1) return in;
  const bool swap = SwapsSides(orientation);
  TBitmap out;
  out.Resize(swap ? in.Height : in.Width, swap ? in.Width : in.Height);
  const int W = in.Width, H = in.Height;
  for (int y = 0; y < H; ++y) {
    const uint32_t* row = in.Row(y);
    for (int x = 0; x < W; ++x) {
      int ox = x, oy = y;
      switch (orientation) {
        case 2: ox = W - 1 - x; break;                       // mirrored
        case 3: ox = W - 1 - x; oy = H - 1 - y; break;       // upside down
        case 4: oy = H - 1 - y; break;                       // mirrored vertically
        case 5: ox = y; oy = x; break;                       // transposed
        case 6: ox = H - 1 - y; oy = x; break;               // turned right
        case 7: ox = H - 1 - y; oy = W - 1 - x; break;       // transversed
        case 8: ox = y; oy = W - 1 - x; break;               // turned left
      }
      out.Row(oy)[ox] = row[x];
    }
  }
  return out;
}

// The output's colour space and scale: the smallest of libjpeg's scales 1/8 .. 8/8 that
// still leaves the requested size, so the DCT itself does most of the shrinking.
bool Prepare(Decompressor& d, const LoadOptions& options, int orientation) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  d.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  int minW = options.MinWidth, minH = options.MinHeight;
  if (SwapsSides(orientation)) std::swap(minW, minH);
  c.scale_num = 1;
  c.scale_denom = 1;
  if (minW > 0 && minH > 0)
    for (unsigned num = 1; num < 8; ++num)
      if ((c.image_width * num + 7) / 8 >= static_cast<unsigned>(minW) &&
          (c.image_height * num + 7) / 8 >= static_cast<unsigned>(minH)) {
        c.scale_num = num;
        c.scale_denom = 8;
        break;
      }
  jpeg_calc_output_dimensions(&c);
  return true;
}

bool Start(Decompressor& d) {
  if (setjmp(d.err.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// Reads the next row into row (output_width pixels). False on damage.
bool ReadRow(Decompressor& d, uint32_t* row, std::vector<JSAMPLE>& cmykRow) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  JSAMPROW line = d.cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(row);
  if (jpeg_read_scanlines(&c, &line, 1) != 1) return false;
  if (d.cmyk) {
    const bool adobe = c.saw_Adobe_marker;
    for (JDIMENSION x = 0; x < c.output_width; ++x) {
      // Adobe's programs store CMYK inverted: 255 means no ink.
      unsigned cc = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
      if (!adobe) cc = 255 - cc, m = 255 - m, y = 255 - y, k = 255 - k;
      row[x] = RGBPixel(static_cast<uint8_t>((cc * k + 127) / 255), static_cast<uint8_t>((m * k + 127) / 255),
                        static_cast<uint8_t>((y * k + 127) / 255));
    }
  }
  return true;
}

// Only the columns from x, w wide, are decoded from here on (libjpeg widens them to whole
// blocks): their first column in the output. False on damage.
bool CropColumns(Decompressor& d, JDIMENSION& x, JDIMENSION& w) {
  if (setjmp(d.err.jump)) return false;
  jpeg_crop_scanline(&d.cinfo, &x, &w);
  return true;
}

// Passes over n rows without making their pixels (their data is still read). False on
// damage.
bool SkipRows(Decompressor& d, int n) {
  if (setjmp(d.err.jump)) return false;
  return jpeg_skip_scanlines(&d.cinfo, static_cast<JDIMENSION>(n)) == static_cast<JDIMENSION>(n);
}

void Finish(Decompressor& d) {
  if (setjmp(d.err.jump)) return;
  jpeg_finish_decompress(&d.cinfo);
}

constexpr uint32_t kGrey = RGBPixel(128, 128, 128);

// Damage past the headers (a file cut short, corrupt entropy data) shows grey from there
// on and marks the picture damaged; the quick reader, which reads the headers alone,
// cannot tell.
class JpegRows : public RowSource {
 public:
  explicit JpegRows(std::string data) : data_(std::move(data)), d_(data_) {}

  // False when the headers cannot be read.
  bool Open(const LoadOptions& options) {
    if (!ReadHeader(d_)) return false;
    orientation_ = Orientation(&d_.cinfo);
    if (!Prepare(d_, options, orientation_)) return false;
    width_ = static_cast<int>(d_.cinfo.output_width);
    row_.assign(d_.cinfo.output_width, kGrey);
    if (d_.cmyk) cmykRow_.resize(size_t{d_.cinfo.output_width} * 4);
    good_ = Start(d_);
    if (good_ && orientation_ == 1 && options.CropW > 0 && options.CropH > 0) Crop(options);
    return true;
  }
  int StoredOrientation() const { return orientation_; }
  // Whether the picture as stored, at full scale, may be held whole (as the quick reader
  // decides it).
  bool StoredFitsWhole() const { return FitsWhole(d_.cinfo.image_width, d_.cinfo.image_height); }
  int Width() const override { return width_; }
  int Height() const override { return static_cast<int>(d_.cinfo.output_height); }
  bool Damaged() const override { return !good_ || d_.err.damaged || d_.src.ranOut; }
  const uint32_t* Row(int y) override {
    while (next_ <= y) {
      // Rows outside the part looked at are passed over, as many at once as may be.
      const bool skipped = cropped_ && (next_ < cropTop_ || next_ >= cropBottom_);
      // The last row is always decoded: a skip to the end would not read the data at all,
      // and damage there would go unseen.
      const int until =
          !skipped ? next_ + 1 : std::min(next_ < cropTop_ ? std::min(y + 1, cropTop_) : y + 1, Height() - 1);
      if (until == next_) {  // the last row, after the part looked at
        if (good_) good_ = ReadRow(d_, row_.data() + cropLeft_, cmykRow_);
        if (!good_) std::fill(row_.begin(), row_.end(), kGrey);
        if (good_ && ++next_ == Height()) Finish(d_);
        continue;
      }
      if (good_)
        good_ = skipped ? SkipRows(d_, until - next_) : ReadRow(d_, row_.data() + cropLeft_, cmykRow_);
      if (!good_) std::fill(row_.begin(), row_.end(), kGrey);
      next_ = until;
      if (good_ && next_ == Height()) Finish(d_);
    }
    return row_.data();
  }

 private:
  // Decodes only the columns and rows of the part looked at.
  void Crop(const LoadOptions& o) {
    const int x0 = std::clamp(o.CropX, 0, width_), x1 = std::clamp(o.CropX + o.CropW, x0, width_);
    cropTop_ = std::clamp(o.CropY, 0, Height());
    cropBottom_ = std::clamp(o.CropY + o.CropH, cropTop_, Height());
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
    cropped_ = true;
  }

  std::string data_;
  Decompressor d_;
  std::vector<uint32_t> row_;
  std::vector<JSAMPLE> cmykRow_;
  int width_ = 0;  // of the rows, whatever part of them is decoded
  int orientation_ = 1;
  int next_ = 0;
  bool good_ = false;
  bool cropped_ = false;
  int cropLeft_ = 0, cropTop_ = 0, cropBottom_ = 0;
};

}  // namespace

bool ProbeJpeg(IFileReader& file, PictureInfo& info) {
  Decompressor d({});
  FileSource src{};
  src.pub.init_source = &InitSource;
  src.pub.fill_input_buffer = &FillFromFile;
  src.pub.skip_input_data = &SkipInFile;
  src.pub.resync_to_restart = &jpeg_resync_to_restart;
  src.pub.term_source = &TermSource;
  src.file = &file;
  d.source = &src.pub;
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

std::unique_ptr<RowSource> OpenJpegRows(std::string data, const LoadOptions& options) {
  auto rows = std::make_unique<JpegRows>(std::move(data));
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
  return std::make_unique<OwnedBitmapRows>(Upright(bmp, orientation));
}

}  // namespace tap::detail
