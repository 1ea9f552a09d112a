#include "render/JpegDecompress.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

#include "render/Orientation.h"

namespace tap::detail::jpeg {

namespace {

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
    case JWRN_MUST_RESYNC: reinterpret_cast<ErrorManager*>(cinfo->err)->damaged = true; break;
    default: break;
  }
}

const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* in = reinterpret_cast<Input*>(cinfo->src);
  std::string_view got;
  if (in->file) {
    try {
      const size_t n = in->pos < in->file->Size() ? in->file->ReadAt(in->pos, in->block.data(), in->block.size()) : 0;
      got = std::string_view(reinterpret_cast<const char*>(in->block.data()), n);
    } catch (const EFileError&) {
    }
    in->pos += got.size();
  } else {
    while (in->next < in->pieces.size() && got.empty()) got = in->pieces[in->next++];
  }
  if (got.empty()) {
    in->ranOut = true;
    got = std::string_view(reinterpret_cast<const char*>(kFakeEOI), 2);
  }
  in->pub.next_input_byte = reinterpret_cast<const JOCTET*>(got.data());
  in->pub.bytes_in_buffer = got.size();
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* in = reinterpret_cast<Input*>(cinfo->src);
  while (count > 0 && !in->ranOut) {
    if (in->pub.bytes_in_buffer == 0) {
      if (in->file) {  // the rest is passed over in the file, unread
        in->pos += static_cast<uint64_t>(count);
        return;
      }
      FillInput(cinfo);
    }
    const size_t n = std::min(static_cast<size_t>(count), in->pub.bytes_in_buffer);
    in->pub.next_input_byte += n;
    in->pub.bytes_in_buffer -= n;
    count -= static_cast<long>(n);
  }
}

}  // namespace

Decompressor::Decompressor() {
  cinfo.client_data = this;  // kept by jpeg_create_decompress; the progress monitor's way back
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = &OnError;
  err.pub.output_message = &OnMessage;
  err.pub.emit_message = &OnEmit;
  input.pub.init_source = &InitSource;
  input.pub.fill_input_buffer = &FillInput;
  input.pub.skip_input_data = &SkipInput;
  input.pub.resync_to_restart = &jpeg_resync_to_restart;
  input.pub.term_source = &TermSource;
}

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

// Coefficient blocks in one row of the scan being read (a row of MCUs of an interleaved
// scan, the component's rows of one such row otherwise).
uint64_t ScanRowBlocks(const jpeg_decompress_struct& c) {
  uint64_t blocks = 0;
  for (int i = 0; i < c.comps_in_scan; ++i)
    blocks += uint64_t{c.cur_comp_info[i]->width_in_blocks} * static_cast<unsigned>(c.cur_comp_info[i]->v_samp_factor);
  return blocks;
}

// Every scan walks the blocks it covers, however few bytes it has: a few kilobytes that
// declare a giant picture and then hold many empty scans (or scans of nothing but runs of
// empty blocks) would keep a decoder busy for minutes. A real picture pays in bytes for
// its blocks (every block's first coefficient costs at least a bit), so the walk is held
// to a floor plus a number of blocks a byte of input, far above what any encoder writes.
// Damage, which refuses the picture anyway, a stop request and too many scans end it too.
void OnProgress(j_common_ptr cinfo) {
  auto* c = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* d = static_cast<Decompressor*>(c->client_data);
  Progress& p = d->progress;
  if (c->input_scan_number != p.scan) {
    if (p.scan != 0) p.blocks += uint64_t{c->total_iMCU_rows - std::min(p.row, c->total_iMCU_rows)} * p.rowBlocks;
    p.scan = c->input_scan_number;
    p.row = 0;
    p.rowBlocks = ScanRowBlocks(*c);
  }
  if (c->input_iMCU_row > p.row) {
    p.blocks += uint64_t{c->input_iMCU_row - p.row} * p.rowBlocks;
    p.row = c->input_iMCU_row;
  }
  const bool stopped = d->input.file && d->input.file->Stopped();
  if (stopped || d->err.damaged || c->input_scan_number > kMaxJpegScans || p.blocks > p.budget) {
    cinfo->err->msg_code = JERR_NOT_COMPILED;  // any code: the picture ends here
    cinfo->err->error_exit(cinfo);
  }
}

// Reads the headers. False when they cannot be read, or when the picture would need more
// memory than a picture may take.
bool ReadHeader(Decompressor& d) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.src = &d.input.pub;
  // The coefficient buffer is libjpeg's only large allocation; past this it fails cleanly
  // instead of taking the machine's memory.
  d.cinfo.mem->max_memory_to_use = static_cast<long>(kMaxJpegCoefficientBytes + (16 << 20));
  d.progress.pub.progress_monitor = &OnProgress;
  d.cinfo.progress = &d.progress.pub;
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  // Arithmetic coding spends far less than a bit on a block with nothing in it.
  d.progress.budget = kJpegFreeBlocks + (d.cinfo.arith_code ? 16 : 1) * kJpegBlocksPerByte * d.InputBytes();
  return SaneSize(d.cinfo.image_width, d.cinfo.image_height) && CoefficientBytes(d.cinfo) <= kMaxJpegCoefficientBytes;
}

// Whether the input is large enough for the scans a picture in several scans must have:
// the first coefficient of every block of every component costs at least a bit of
// Huffman code. One too short is cut or forged, and is refused before its coefficients
// are allocated.
bool CanHoldItsScans(const Decompressor& d) {
  const jpeg_decompress_struct& c = d.cinfo;
  if (c.arith_code || !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&c))) return true;
  uint64_t blocks = 0;
  for (int i = 0; i < c.num_components; ++i)
    blocks += uint64_t{c.comp_info[i].width_in_blocks} * c.comp_info[i].height_in_blocks;
  return d.InputBytes() * 8 >= blocks;
}

// The output's colour space and a scale of num/8.
bool SetOutput(Decompressor& d, unsigned num) {
  if (setjmp(d.err.jump)) return false;
  jpeg_decompress_struct& c = d.cinfo;
  d.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  c.scale_num = num;
  c.scale_denom = 8;
  jpeg_calc_output_dimensions(&c);
  return true;
}

// The output's colour space and scale: the smallest of libjpeg's scales 1/8 .. 8/8 that
// still leaves the requested size, so the DCT itself does most of the shrinking.
bool Prepare(Decompressor& d, const LoadOptions& options, int orientation) {
  const jpeg_decompress_struct& c = d.cinfo;
  int minW = options.MinWidth, minH = options.MinHeight;
  if (SwapsSides(orientation)) std::swap(minW, minH);
  unsigned num = 8;
  if (minW > 0 && minH > 0)
    for (unsigned n = 1; n < 8; ++n)
      if ((c.image_width * n + 7) / 8 >= static_cast<unsigned>(minW) &&
          (c.image_height * n + 7) / 8 >= static_cast<unsigned>(minH)) {
        num = n;
        break;
      }
  return SetOutput(d, num);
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

}  // namespace tap::detail::jpeg
