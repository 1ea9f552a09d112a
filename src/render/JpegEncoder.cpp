/*
 * Compresses a bitmap to JPEG bytes in memory through libjpeg. EncodeJpeg turns away empty sizes,
 * has Compress feed the rows to the library, then copies the malloc'ed result into a string and
 * frees it. A fatal libjpeg error jumps back into Compress and ends as an empty string.
 */
#include "render/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace tap {

namespace {
struct ErrorJump {
  // Must stay first: OnError casts the jpeg_error_mgr pointer back to ErrorJump.
  jpeg_error_mgr pub;
  jmp_buf jump;
};
// libjpeg's error_exit must not return, hence the jump.
void OnError(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

// Returns false when libjpeg failed; out holds malloc'ed bytes for the caller to free.
// The pixels are handed over as they lie in memory (B, G, R and an unused byte).
bool Compress(const TBitmap& picture, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct cinfo;
  ErrorJump err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.Width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.Height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  // Reads in_color_space, so that is set before; it also resets the quality, so jpeg_set_quality
  // comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {
        reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(picture.Row(static_cast<int>(cinfo.next_scanline))))};
    // Advances next_scanline, which ends the loop.
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the remaining data and stores the final buffer and length in out and size.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}
}  // namespace

std::string EncodeJpeg(const TBitmap& picture, int quality) {
  if (picture.Width <= 0 || picture.Height <= 0) return {};
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(picture, quality, &bytes, &size);
  std::string out = ok && bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
  std::free(bytes);
  return out;
}

}  // namespace tap
