/*
 * Registers the CameraScriptStandIn component and routes its pre-cull, pre-render and post-render
 * messages to Received. Received appends "<message> <label>" to one static event list shared by
 * every instance and then runs the optional hook. Tests must clear that list themselves between
 * runs.
 */
#include "Tests/Camera/CameraScriptStandIn.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS_HAS_INIT(CameraScriptStandIn)

namespace {

void RegisterCameraTestClasses() { RegisterClass_CameraScriptStandIn(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterCameraTestClasses);

}  // namespace

void CameraScriptStandIn::InitializeClass() {
  REGISTER_MESSAGE(CameraScriptStandIn, kPreCull, OnPreCull);
  REGISTER_MESSAGE(CameraScriptStandIn, kPreRender, OnPreRender);
  REGISTER_MESSAGE(CameraScriptStandIn, kPostRender, OnPostRender);
}

std::vector<std::string>& CameraScriptStandIn::Events() {
  static std::vector<std::string> events;
  return events;
}

void CameraScriptStandIn::Received(const char* message) {
  Events().push_back(std::string(message) + " " + label);
  if (onMessage) onMessage(message);
}
