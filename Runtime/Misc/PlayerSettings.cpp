/*
 * Registers the project-wide settings manager and its serialization, keeps the rendering path in
 * range, and maps an orientation index to its auto-rotation flag. It also fetches the manager from
 * its context slot.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

namespace {

// The reporter name under which the project settings' errors are known.
const char kProjectSettingsSource[] = "Runtime/Misc/ProjectSettings";

}  // namespace

void PlayerSettings::PostLoad(int) {}

// For example, 5 becomes 2, -1 becomes 0, and 1 is left as it is.
void PlayerSettings::CheckConsistency() { m_RenderingPath = std::clamp(m_RenderingPath, 0, 2); }

// Out-of-range indices are reported under the project settings' reporter name rather than the
// player's.
bool PlayerSettings::GetAutorotationAllowed(int orientation) const {
  switch (orientation) {
    case kPortrait:
      return m_AllowedAutorotateToPortrait;
    case kPortraitUpsideDown:
      return m_AllowedAutorotateToPortraitUpsideDown;
    case kLandscapeRight:
      return m_AllowedAutorotateToLandscapeRight;
    case kLandscapeLeft:
      return m_AllowedAutorotateToLandscapeLeft;
    default:
      ReportLogMessage("orientation out of range", 0, kProjectSettingsSource, __LINE__, kError);
      return false;
  }
}

// The slot's manager is cast without a type check, so the slot must hold a PlayerSettings or be
// empty.
PlayerSettings* GetPlayerSettings() {
  return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
