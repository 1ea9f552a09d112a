// A control that shows a picture of its own size or smaller, centred, or its window text
// ("Preview not available") when it has none. Class name "TapestrelPicture".
#pragma once

#include <windows.h>

#include <string>

#include "model/FileSystem.h"
#include "render/Bitmap.h"

namespace tap::win {

void RegisterPicturePreview();
// Shows the picture; an empty one (0 x 0) shows the text instead.
void SetPreviewPicture(HWND control, TBitmap picture);
// Shows a picture file shrunk to fit the control, over the dialogs' face colour; the text
// when it cannot be read. False then.
bool ShowPictureFile(HWND control, IFileSystem& fs, const std::string& fileName);
bool PreviewHasPicture(HWND control);
// The picture shown, for tests; empty when none.
const TBitmap* PreviewPicture(HWND control);

// A TBitmap painted onto a device context with its top-left corner at (x, y), unscaled.
void PaintBitmap(HDC dc, const TBitmap& bmp, int x, int y);
// Fills a rectangle with one colour.
void FillSolid(HDC dc, const RECT& r, COLORREF color);

}  // namespace tap::win
