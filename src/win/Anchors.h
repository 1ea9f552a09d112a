// Controls that keep their distance to chosen edges of their window when it is resized:
// anchored left and right a control stretches, anchored right only it moves.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace tap::win {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class Anchors {
 public:
  // Remembers the control's place at the parent's present size, or at the size its places
  // were laid out for when the parent was made smaller than that (a screen too small for it).
  void Add(HWND control, unsigned anchors);
  void Add(HWND control, unsigned anchors, SIZE laidOutFor);
  // Places every control for the parent's new client size.
  void Apply();
  // The remembered places at another scale (the window moved to a monitor of another DPI).
  void Rescale(int oldDpi, int newDpi);

 private:
  struct Entry {
    HWND Control;
    unsigned Anchors;
    RECT Start;
    SIZE Parent;
  };
  std::vector<Entry> entries_;
};

// A drop-down list with pictures (ComboBoxEx) filled with texts and their image indexes.
void FillImageCombo(HWND comboEx, HIMAGELIST images, const std::vector<std::pair<std::string, int>>& entries,
                    int selected);

}  // namespace tap::win
