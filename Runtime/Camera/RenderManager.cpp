#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(RenderManager)
IMPLEMENT_OBJECT_SERIALIZE(RenderManager)

RenderManager* GetRenderManager() {
  return static_cast<RenderManager*>(GetManagerFromContext(ManagerContext::kRenderManager));
}

void RenderManager::SetWindowRect(const Rectf& rect) { SetWindowRect(rect, rect); }

void RenderManager::SetWindowRect(const Rectf& rect, const Rectf& secondary) {
  m_WindowRect = rect;
  m_SecondaryWindowRect = secondary;
}
