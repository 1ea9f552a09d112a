// A pie chart control (class "TapestrelPie"), drawn antialiased with GDI+: one slice per
// entry, clockwise from twelve o'clock in the order given, each labelled by a mark on a
// short arrow.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tap::win {

struct ChartSlice {
  std::string Mark;  // the label's text
  double Value = 0;
};

void RegisterPieChart();
void SetPieSlices(HWND control, std::vector<ChartSlice> slices);
const std::vector<ChartSlice>* PieSlicesOf(HWND control);
// The marks' boxes as the last paint laid them out, in the control's pixels.
std::vector<RECT> PieLabelBoxes(HWND control);

}  // namespace tap::win
