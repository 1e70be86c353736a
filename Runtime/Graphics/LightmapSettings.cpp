#include "Runtime/Graphics/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

constexpr int kMaxLightmaps = 254;

}  // namespace

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings* GetLightmapSettings() {
  return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps) {
  const int current = static_cast<int>(m_Lightmaps.size());
  const int added = static_cast<int>(lightmaps.size());
  int copied = added;
  if (current + added > kMaxLightmaps) {
    copied = std::max(0, kMaxLightmaps - current);
    ReportLogMessageString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                  "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                  "get proper lightmaps.",
                                  added, kMaxLightmaps, kMaxLightmaps - current),
                           0, "Runtime/Graphics/LightmapSettings", 88, kError);
  }
  m_Lightmaps.resize(current + added);
  std::copy(lightmaps.begin(), lightmaps.begin() + copied, m_Lightmaps.begin() + current);
}
