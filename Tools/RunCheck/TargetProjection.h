#pragma once
// Where the AR game's cube shows on screen, worked out from the target's
// pose by the pinhole formula (the AR player test and korvo-run-check share
// it): the iPad 2 in landscape, 480 x 320, the main camera at the AR
// camera's place with a vertical field of view of 60 degrees.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/ARKit/ARScenario.h"

namespace korvo::runcheck {

constexpr double kPi = 3.14159265358979;
constexpr int kScreenWidth = 480, kScreenHeight = 320;

struct Vec {
  double x, y, z;
};
inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec Scale(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec RotateX(Vec v, double degrees) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
inline Vec RotateY(Vec v, double degrees) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
inline Vec RotateZ(Vec v, double degrees) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A scenario pose: the target's position and Euler angles in the AR
// camera's frame (turned about z, then x, then y).
struct TargetPose {
  Vec position;
  Vec euler;
  Vec Apply(Vec local) const {
    return Add(position, RotateY(RotateX(RotateZ(local, euler.z), euler.x), euler.y));
  }
  static TargetPose FromKit(const arkit::Pose& p) {
    return {{p.position[0], p.position[1], p.position[2]}, {p.eulerDegrees[0], p.eulerDegrees[1], p.eulerDegrees[2]}};
  }
  arkit::Pose Kit() const {
    arkit::Pose p;
    p.position[0] = static_cast<float>(position.x);
    p.position[1] = static_cast<float>(position.y);
    p.position[2] = static_cast<float>(position.z);
    p.eulerDegrees[0] = static_cast<float>(euler.x);
    p.eulerDegrees[1] = static_cast<float>(euler.y);
    p.eulerDegrees[2] = static_cast<float>(euler.z);
    return p;
  }
};

// Face 0's tile (row, column) on the target: in the cube's frame at
// (-1.5 + row, 1.5 - column, -2) (4 units across); the cube's seat on the
// target scales it by 0.4, turns it a quarter about x (its front along the
// target's normal) and lifts it by its half height, 0.8.
inline Vec TileOnTarget(int row, int column) {
  const Vec cube = {-1.5 + row, 1.5 - column, -2.0};
  return Add({0, 0.8, 0}, Scale(RotateX(cube, 90), 0.4));
}

struct Pixel {
  int x, y;
};
// A point on or behind the camera's plane (a pose a scenario may give)
// lands off the screen, at (-1, -1).
inline Pixel Project(Vec v) {
  if (!(v.z > 1e-6)) return {-1, -1};
  const double k = kScreenHeight / 2.0 / std::tan(30 * kPi / 180);
  return {static_cast<int>(std::lround(kScreenWidth / 2.0 + v.x / v.z * k)),
          static_cast<int>(std::lround(kScreenHeight / 2.0 - v.y / v.z * k))};
}
inline Pixel TilePixel(const TargetPose& pose, int row, int column) {
  return Project(pose.Apply(TileOnTarget(row, column)));
}

// A lit tile's colour by its channels: the tile colours are their full
// channels at 0.5 (red, blue, green, yellow, cyan, magenta), whatever light
// falls on them; the desk's brown and the target's greys fit none.
inline char ColourLetter(const unsigned char* c) {
  const int high = std::max({c[0], c[1], c[2]});
  if (high < 40) return '?';
  auto on = [&](int k) { return c[k] > 0.6 * high; };
  auto off = [&](int k) { return c[k] < 0.25 * high; };
  struct Kind {
    char letter;
    bool r, g, b;
  };
  const Kind kinds[] = {{'r', 1, 0, 0}, {'g', 0, 1, 0}, {'b', 0, 0, 1}, {'y', 1, 1, 0}, {'c', 0, 1, 1}, {'m', 1, 0, 1}};
  for (const Kind& kind : kinds) {
    const bool want[3] = {kind.r, kind.g, kind.b};
    bool fits = true;
    for (int k = 0; k < 3; ++k) fits = fits && (want[k] ? on(k) : off(k));
    if (fits) return kind.letter;
  }
  return '?';
}

// The AR game moves the pause button (0.4 x 0.25) to (0, -1.24), 10 units
// before the play screen's camera, which draws it over everything: 11 x 7
// points round (240, 194).
inline bool UnderPauseButton(int x, int y) { return std::abs(x - 240) <= 8 && std::abs(y - 194) <= 6; }

// Whether the screen pixel `seen` at (x, y) is the camera picture (rows top
// first, the screen's size) drawn as it is: the texture's filtering may
// blend a pixel with its neighbours in the row (the desk's grain is one
// pixel wide), and the device's dithered 16-bit colour lands within a step
// of 5 bits for red and blue, of 6 for green.
inline bool ShowsPicture(const unsigned char* seen, const std::vector<uint8_t>& picture, int x, int y) {
  const int step[3] = {8, 4, 8};
  for (int k = 0; k < 3; ++k) {
    int low = 255, high = 0;
    for (int n = std::max(0, x - 1); n <= std::min(kScreenWidth - 1, x + 1); ++n) {
      const int v = picture[(static_cast<size_t>(y) * kScreenWidth + n) * 3 + k];
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (seen[k] < low - step[k] - 1 || seen[k] > high + step[k] + 1) return false;
  }
  return true;
}

}  // namespace korvo::runcheck
