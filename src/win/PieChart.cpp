/*
 * Draws a pie from the slices kept in each control's PieState and lays out a boxed mark for every
 * slice. SetPieSlices stores the data and invalidates; WM_PAINT then has Draw work on an
 * off-screen bitmap and copies it over in one go. Draw places the marks in stages: beside their
 * slices, then shared out between the two sides, then spread vertically, and only then painted. It
 * leaves the final boxes in the state, so PieLabelBoxes tells about the last paint and not about
 * slices set since. RegisterPieChart must come first, as it also starts GDI+.
 */
#include "win/PieChart.h"

#include <algorithm>
#include <cmath>

// GDI+ is every Windows's own; its C++ classes want min and max as names.
#include <objidl.h>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "win/ControlState.h"
#include "win/Win32Util.h"

namespace tap::win {

namespace {
constexpr const char* kClassName = "TapestrelPie";
constexpr double kPi = 3.14159265358979323846;

struct PieState {
  std::vector<ChartSlice> Slices;
  HFONT Font = nullptr;
  std::vector<RECT> LabelBoxes;  // as the last paint laid them out
};

PieState* StateOf(HWND hwnd) { return ControlState<PieState>(hwnd); }

// Colours that tell neighbours apart and print well.
const Gdiplus::Color kPalette[] = {{255, 78, 121, 167},  {255, 242, 142, 43},  {255, 225, 87, 89},
                                   {255, 118, 183, 178}, {255, 89, 161, 79},   {255, 237, 201, 72},
                                   {255, 176, 122, 161}, {255, 255, 157, 167}, {255, 156, 117, 95},
                                   {255, 186, 176, 172}, {255, 95, 160, 220},  {255, 160, 203, 90}};

// One slice's mark while Draw lays it out. Anchor and Elbow stay on the line through the slice's
// middle; Box and Right change as the mark is moved.
struct Label {
  std::wstring Text;
  Gdiplus::PointF Anchor;  // where the arrow leaves the pie
  Gdiplus::PointF Elbow;   // where the arrow ends
  Gdiplus::RectF Box;
  bool Right = true;
};

void Draw(HWND hwnd, HDC dc, const RECT& rc) {
  PieState* state = StateOf(hwnd);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
  // Cleared before the early returns, so that a chart with nothing to draw reports no boxes of an
  // earlier paint.
  if (state) state->LabelBoxes.clear();
  if (!state || state->Slices.empty()) return;
  double total = 0;
  for (const ChartSlice& s : state->Slices) total += s.Value;
  if (total <= 0) return;

  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const float scale = static_cast<float>(dpi) / 96.0f;
  const float w = static_cast<float>(rc.right - rc.left), h = static_cast<float>(rc.bottom - rc.top);
  // At most 75 pixels at 96 dpi, and less in a small control, to leave 12 pixels around the pie. A
  // control of 200 x 120 gives min(75, 60 - 12) = 48.
  const float radius = std::min(75.0f * scale, std::min(w, h) / 2.0f - 12.0f * scale);
  if (radius <= 4) return;
  const Gdiplus::PointF c(w / 2.0f, h / 2.0f);
  const Gdiplus::RectF pie(c.X - radius, c.Y - radius, 2 * radius, 2 * radius);

  // A soft shadow under the pie.
  Gdiplus::SolidBrush shadow(Gdiplus::Color(40, 0, 0, 0));
  g.FillEllipse(&shadow, pie.X + 3 * scale, pie.Y + 4 * scale, pie.Width, pie.Height);

  Gdiplus::Font font(dc, state->Font ? state->Font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  std::vector<Label> labels;
  // GDI+ counts degrees clockwise from three o'clock, so -90 is twelve o'clock.
  float angle = -90.0f;
  Gdiplus::Pen edge(Gdiplus::Color(255, 255, 255, 255), 1.5f * scale);
  for (size_t i = 0; i < state->Slices.size(); ++i) {
    const ChartSlice& s = state->Slices[i];
    // The slice's share of the circle: a value of 25 in a total of 200 sweeps 45 degrees. The
    // check for a positive total above keeps this from dividing by zero.
    const float sweep = static_cast<float>(s.Value / total * 360.0);
    Gdiplus::SolidBrush fill(kPalette[i % (sizeof kPalette / sizeof kPalette[0])]);
    // A slice that fills the circle is drawn as an ellipse and gets no white edge, which would
    // show as a line from the centre to twelve o'clock.
    if (sweep >= 359.99f)
      g.FillEllipse(&fill, pie);
    else
      g.FillPie(&fill, pie, angle, sweep);
    if (state->Slices.size() > 1 && sweep < 359.99f) g.DrawPie(&edge, pie, angle, sweep);
    // The direction of the slice's middle, in radians. A first slice of a quarter runs from -90 to
    // 0, so its middle is -45 degrees: dx is about 0.71 and dy about -0.71, up and to the right
    // because y grows downwards.
    const double mid = (angle + sweep / 2.0) * kPi / 180.0;
    const float dx = static_cast<float>(std::cos(mid)), dy = static_cast<float>(std::sin(mid));
    Label l;
    l.Text = ToWide(s.Mark);
    l.Anchor = Gdiplus::PointF(c.X + dx * (radius - 4 * scale), c.Y + dy * (radius - 4 * scale));
    l.Elbow = Gdiplus::PointF(c.X + dx * (radius + 14 * scale), c.Y + dy * (radius + 14 * scale));
    l.Right = dx >= 0;
    Gdiplus::RectF measured;
    g.MeasureString(l.Text.c_str(), -1, &font, Gdiplus::PointF(0, 0), &measured);
    const float pad = 3 * scale;
    l.Box = Gdiplus::RectF(0, 0, measured.Width + 2 * pad, measured.Height + pad);
    // The box starts 6 pixels beyond the elbow, away from the pie; on the left its whole width is
    // taken off as well, so that its right edge faces the pie.
    l.Box.X = l.Right ? l.Elbow.X + 6 * scale : l.Elbow.X - 6 * scale - l.Box.Width;
    l.Box.Y = l.Elbow.Y - l.Box.Height / 2;
    labels.push_back(l);
    angle += sweep;
  }
  // Small slices come together (the chart is sorted by size), and so do their marks: a side
  // with more marks than its height holds gives those nearest twelve o'clock to the other
  // side, whose top they reach above the pie.
  const float gap = 2 * scale;
  float tallest = 0;
  for (const Label& l : labels) tallest = std::max(tallest, l.Box.Height);
  // How many marks of the tallest height fit one above another, with a gap before, between and
  // after them. A height of 160, marks of 18 and a gap of 2 give floor(158 / 20) = 7. It is at
  // least 1, even in a very low control.
  const size_t holds = static_cast<size_t>(std::max(1.0f, std::floor((h - gap) / (tallest + gap))));
  auto count = [&labels](bool right) {
    return static_cast<size_t>(
        std::count_if(labels.begin(), labels.end(), [right](const Label& l) { return l.Right == right; }));
  };
  auto moveTo = [scale](Label& l, bool right) {
    l.Right = right;
    l.Box.X = right ? l.Elbow.X + 6 * scale : l.Elbow.X - 6 * scale - l.Box.Width;
  };
  // Labels are in slice order, clockwise from the top, so the first ones on the right are nearest
  // twelve o'clock. The counts are taken anew for each step, as every move changes them: with room
  // for 7, sides of 9 and 3 become 7 and 5. It stops early when the left side is full.
  for (size_t i = 0; i < labels.size() && count(true) > holds && count(false) < holds; ++i)
    if (labels[i].Right) moveTo(labels[i], false);
  // The left side runs from six o'clock up to twelve, so its topmost marks are the last ones and
  // the walk goes backwards.
  for (size_t i = labels.size(); i-- > 0 && count(false) > holds && count(true) < holds;)
    if (!labels[i].Right) moveTo(labels[i], true);
  // Marks on each side are pushed apart so that none covers another, and kept inside.
  for (bool right : {true, false}) {
    std::vector<Label*> side;
    for (Label& l : labels)
      if (l.Right == right) side.push_back(&l);
    // Only pointers are sorted; labels itself keeps the order of the slices, which LabelBoxes then
    // follows.
    std::sort(side.begin(), side.end(), [](const Label* a, const Label* b) { return a->Box.Y < b->Box.Y; });
    float next = 2 * scale;
    // Downwards, each box moves below the one before it. Two boxes 18 high that want to start at
    // 10 and 15 end up at 10 and 30 at 96 dpi.
    for (Label* l : side) {
      l->Box.Y = std::max(l->Box.Y, next);
      next = l->Box.Y + l->Box.Height + 2 * scale;
    }
    float limit = h - 2 * scale;
    // Upwards, boxes pushed past the bottom are pulled back in and lift those above them. With a
    // height of 100, boxes 18 high at 70 and 95 move to 60 and 80.
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
      (*it)->Box.Y = std::min((*it)->Box.Y, limit - (*it)->Box.Height);
      limit = (*it)->Box.Y - 2 * scale;
    }
    // std::clamp needs its upper limit to be no less than its lower one; the inner max sees to
    // that when a box is wider than the control, which then starts at the left margin.
    for (Label* l : side) l->Box.X = std::clamp(l->Box.X, 2 * scale, std::max(2 * scale, w - l->Box.Width - 2 * scale));
  }
  Gdiplus::Pen arrow(Gdiplus::Color(255, 90, 90, 90), 1.0f * scale);
  Gdiplus::SolidBrush dot(Gdiplus::Color(255, 90, 90, 90));
  Gdiplus::SolidBrush paper(Gdiplus::Color(255, 255, 255, 225));
  Gdiplus::Pen frame(Gdiplus::Color(255, 160, 160, 140), 1.0f);
  Gdiplus::SolidBrush ink(Gdiplus::Color(255, 30, 30, 30));
  for (const Label& l : labels) {
    // The arrow's end is taken from the box's final place, on the side facing the pie, so it still
    // meets a mark that was moved.
    const Gdiplus::PointF end(l.Right ? l.Box.X : l.Box.X + l.Box.Width, l.Box.Y + l.Box.Height / 2);
    const Gdiplus::PointF points[] = {l.Anchor, l.Elbow, end};
    g.DrawLines(&arrow, points, 3);
    g.FillEllipse(&dot, l.Anchor.X - 2 * scale, l.Anchor.Y - 2 * scale, 4 * scale, 4 * scale);
    g.FillRectangle(&paper, l.Box);
    g.DrawRectangle(&frame, l.Box);
    g.DrawString(l.Text.c_str(), -1, &font, Gdiplus::PointF(l.Box.X + 3 * scale, l.Box.Y + 1.5f * scale), &ink);
    // Rounded outwards, so that the whole pixels cover all of the box.
    state->LabelBoxes.push_back({static_cast<LONG>(std::floor(l.Box.X)), static_cast<LONG>(std::floor(l.Box.Y)),
                                 static_cast<LONG>(std::ceil(l.Box.X + l.Box.Width)),
                                 static_cast<LONG>(std::ceil(l.Box.Y + l.Box.Height))});
  }
}

LRESULT CALLBACK PieProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleControlState<PieState>(hwnd, msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Drawn off screen first, so that it never flickers.
      HDC mem = CreateCompatibleDC(dc);
      // Made from the window's context and not from mem, whose initial bitmap is monochrome and
      // would give a monochrome copy. The size is at least 1 x 1 for an empty control.
      HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
      HGDIOBJ old = SelectObject(mem, bmp);
      Draw(hwnd, mem, rc);
      BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
      // The bitmap has to be out of the context before it can be deleted.
      SelectObject(mem, old);
      DeleteObject(bmp);
      DeleteDC(mem);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

void RegisterPieChart() {
  // The token is zero until GDI+ has started, so later calls skip the startup. GDI+ then stays up
  // for the life of the process.
  static ULONG_PTR token = 0;
  if (!token) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  RegisterControlClass(kClassName, PieProc);
}

void SetPieSlices(HWND control, std::vector<ChartSlice> slices) {
  if (PieState* s = StateOf(control)) {
    s->Slices = std::move(slices);
    InvalidateRect(control, nullptr, FALSE);
  }
}

std::vector<RECT> PieLabelBoxes(HWND control) {
  const PieState* s = StateOf(control);
  return s ? s->LabelBoxes : std::vector<RECT>();
}

const std::vector<ChartSlice>* PieSlicesOf(HWND control) {
  const PieState* s = StateOf(control);
  return s ? &s->Slices : nullptr;
}

}  // namespace tap::win
