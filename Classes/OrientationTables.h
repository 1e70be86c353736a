#pragma once
// The view's transform and bounds for each interface orientation, built on
// first use from the main screen's bounds at that time and kept for the
// process. Orientations other than 1..4 answer portrait's.
#include "Platform/Shell/Window.h"

// Rotation by 0, pi, pi/2 and -pi/2 (single precision) for 1, 2, 3, 4.
shell::AffineTransform GetOrientationTransform(int orientation);
// (x, y, w, h) for portrait, (y, x, h, w) for landscape.
shell::Rect GetOrientationBounds(int orientation);

// ToScreenOrientationMask: 2, 3 and 4 stay (mask 2, 4, 8); anything else is
// 1 (mask 1). mask may be null.
int ToScreenOrientationMask(int interfaceOrientation, int* mask);
bool IsLandscapeOrientation(int orientation);
