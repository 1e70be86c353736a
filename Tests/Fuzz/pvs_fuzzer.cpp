// libFuzzer target: the input is a precomputed-visibility stream as a
// level's Scene stores it. It is decoded and every query runs over a few
// positions and boxes. Any crash, hang, sanitizer report or leak fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/PrecomputedVisibility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {
void DiscardConsole(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetConsoleSink(&DiscardConsole), true);
  (void)quiet;
  (void)GetPVSDecodedSize(data, size);
  DecodedPVS pvs;
  DecodePVS(data, size, pvs);
  const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(-3, 1, 2), Vector3f(5, -5, 5), Vector3f(1e6f, 0, 0)};
  std::vector<int> cells;
  for (const Vector3f& p : points) {
    const int cell = PVSFindCell(pvs, p);
    for (int c : {cell, 0, 1, -1}) {
      if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
      for (int object = 0; object < 4; ++object) (void)PVSIsVisible(pvs, object, c);
      (void)PVSIsBoxVisible(pvs, c, Vector3f(p.x - 1, p.y - 1, p.z - 1), Vector3f(p.x + 1, p.y + 1, p.z + 1));
    }
  }
  // A list depends on the cell alone, and an invalid cell's holds every id
  // (millions when the ids take no bits): each cell is listed once.
  std::vector<uint32_t> ids;
  for (int c : cells) {
    ids.resize(static_cast<size_t>(PVSCountVisible(pvs, c)));
    PVSListVisible(pvs, c, ids.data());
  }
  return 0;
}
