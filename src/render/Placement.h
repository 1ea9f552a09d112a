// Where a picture lands on the screen for its position mode: the geometry alone, no pixels.
#pragma once

#include "model/Definitions.h"

namespace tap {

// The drawing mode for "Auto": Tile, Stretch, Center, or Auto-fit.
TBGPos ChooseAutoPosition(int sW, int sH, int tW, int tH);
// Turns Auto and Auto-fit into one of the drawing modes (2..7); others pass through.
TBGPos ResolvePosition(TBGPos position, int sW, int sH, int tW, int tH);

// Where a scaled or centred picture lands: its rectangle on the target.
struct Placement {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Fill = false;  // the desktop colour is painted first
  bool Tile = false;
  bool Draws = true;  // false for a mode outside 2..7
};
Placement PlacePicture(TBGPos mode, int sW, int sH, int tW, int tH);

}  // namespace tap
