/*
 * Keeps a five-slot table of transforms and bounds, filled once and indexed 1..4 by orientation.
 * Also converts framework orientations to 1..4 with a one-bit mask. Slot 0 is never read, because
 * TableIndex maps every input into 1..4.
 */
#include "Classes/OrientationTables.h"

#include <cmath>

#include "Platform/Shell/MainScreen.h"

namespace {

struct OrientationTable {
  shell::AffineTransform transforms[5];
  shell::Rect bounds[5];
};

const OrientationTable& Table() {
  static const OrientationTable table = [] {
    OrientationTable t;
    const float pi = static_cast<float>(M_PI);
    const float halfPi = static_cast<float>(M_PI / 2);
    t.transforms[1] = shell::AffineTransform{};
    t.transforms[2] = shell::AffineTransform::MakeRotation(pi);
    t.transforms[3] = shell::AffineTransform::MakeRotation(halfPi);
    t.transforms[4] = shell::AffineTransform::MakeRotation(-halfPi);
    const shell::Rect s = shell::MainScreen::Get().GetBounds();
    t.bounds[1] = t.bounds[2] = s;
    // E.g. screen bounds (0, 0, 320, 480) become (0, 0, 480, 320) in both landscape slots.
    t.bounds[3] = t.bounds[4] = shell::Rect{s.y, s.x, s.height, s.width};
    return t;
  }();
  return table;
}

int TableIndex(int orientation) { return orientation >= 1 && orientation <= 4 ? orientation : 1; }

}  // namespace

shell::AffineTransform GetOrientationTransform(int orientation) { return Table().transforms[TableIndex(orientation)]; }

shell::Rect GetOrientationBounds(int orientation) { return Table().bounds[TableIndex(orientation)]; }

int ToScreenOrientationMask(int interfaceOrientation, int* mask) {
  const int orientation = interfaceOrientation >= 2 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
  // Sets bit orientation - 1, e.g. 3 gives 4; the view controller tests this bit with
  // IsOrientationEnabled.
  if (mask) *mask = 1 << (orientation - 1);
  return orientation;
}

bool IsLandscapeOrientation(int orientation) { return orientation == 3 || orientation == 4; }
