// TFrmCalPos: places the desktop calendar by moving a red mark over a picture of the
// screen; the mark's top-left corner gives the calendar's position as fractions of the
// screen. Modal over the Settings dialog, made for one use.
#pragma once

#include "settings/SettingsLogic.h"
#include "win/Dialog.h"

namespace tap {

class TFrmCalPos : public win::Dialog {
 public:
  // Shows the dialog with the mark at (x, y); on OK the fractions of its new place replace
  // them, else they stay. True on OK.
  bool Execute(HWND owner, double& x, double& y);
  // Where the mark stands on the picture, in the picture's own (96-dpi) pixels.
  MarkPlace Mark() const;
  // What a mouse press at a point of the picture (its own pixels) does.
  void ImgScreenMouseDown(int x, int y);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(int id, int code) override;
  void OnDpiChanged(int oldDpi, int newDpi) override;

 private:
  void Layout();
  void PlaceMark(const MarkPlace& mark);
  int Scaled(int pixels) const;
  int Unscaled(int pixels) const;

  double x_ = 0, y_ = 0;
  POINT screenOrigin_{};  // the picture's top-left corner in the dialog
};

}  // namespace tap
