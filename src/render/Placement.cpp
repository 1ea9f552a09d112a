#include "render/Placement.h"

#include <cmath>

#include "model/Text.h"

namespace tap {

namespace {

// The extended-precision values nearest to three tenths and one tenth.
constexpr long double kThreeTenths = 0.3L;
constexpr long double kOneTenth = 0.1L;

// Round half to even of a quotient worked out in extended precision.
int RoundQuotientTimes(long double num, long double den, long double factor) {
  return static_cast<int>(RoundHalfEven(num / den * factor));
}

// "div": truncating toward zero.
int Div2(int v) { return v / 2; }

}  // namespace

TBGPos ChooseAutoPosition(int sW, int sH, int tW, int tH) {
  const long double tw = tW, th = tH, sw = sW, sh = sH;
  if (tw * kThreeTenths > sw && th * kThreeTenths > sh) return bgpTile;
  if (sw > tw * 0.5L || sh > th * 0.5L) {
    // The ratios and their difference are rounded to doubles before the comparison.
    const double screen = static_cast<double>(th / tw);
    const double picture = static_cast<double>(sh / sw);
    const double diff = screen - picture;
    return static_cast<long double>(std::fabs(diff)) < kOneTenth ? bgpStretch : bgpAutoFit;
  }
  return bgpCenter;
}

TBGPos ResolvePosition(TBGPos position, int sW, int sH, int tW, int tH) {
  TBGPos m = position;
  if (m == bgpAuto) m = ChooseAutoPosition(sW, sH, tW, tH);
  if (m == bgpAutoFit) {
    const long double pictureAspect = static_cast<long double>(sW) / sH;
    const long double screenAspect = static_cast<long double>(tW) / tH;
    m = pictureAspect > screenAspect ? bgpFitToWidth : bgpFitToHeight;
  }
  return m;
}

Placement PlacePicture(TBGPos mode, int sW, int sH, int tW, int tH) {
  Placement p;
  switch (mode) {
    case bgpCenter: p = {Div2(tW - sW), Div2(tH - sH), sW, sH, true, false, true}; break;
    case bgpFitToHeight: {
      const int w = RoundQuotientTimes(tH, sH, sW);
      p = {Div2(tW - w), 0, w, tH, true, false, true};
      break;
    }
    case bgpFitToWidth: {
      const int h = RoundQuotientTimes(tW, sW, sH);
      p = {0, Div2(tH - h), tW, h, true, false, true};
      break;
    }
    case bgpStretch: p = {0, 0, tW, tH, false, false, true}; break;
    case bgpTile: p = {0, 0, sW, sH, false, true, true}; break;
    case bgpFill:
      // The larger of the two fit factors: the side that fits exactly is the one whose
      // screen-to-picture ratio is larger; the other overflows and is cut evenly (the odd
      // pixel at the far edge). Compared in integers, so an exact fit stays exact.
      if (int64_t{tW} * sH >= int64_t{tH} * sW) {
        const int h = RoundQuotientTimes(tW, sW, sH);
        p = {0, -Div2(h - tH), tW, h, false, false, true};
      } else {
        const int w = RoundQuotientTimes(tH, sH, sW);
        p = {-Div2(w - tW), 0, w, tH, false, false, true};
      }
      break;
    default: p.Draws = false; break;
  }
  return p;
}

}  // namespace tap
