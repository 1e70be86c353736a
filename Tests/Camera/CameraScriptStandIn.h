#pragma once
// A component registered only in the camera tests (id 188) that stands in
// for a script on a camera's game object: it records the camera messages
// it receives and runs a hook on each, so tests can act from inside a
// render step as scripts do.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"

enum CameraTestClassID : int { CLASS_CameraScriptStandIn = 188 };

class CameraScriptStandIn : public Korvo::Component {
  REGISTER_DERIVED_CLASS(CameraScriptStandIn, Korvo::Component)
 public:
  CameraScriptStandIn(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}

  // Every message received, as "<message> <label>", in order.
  static std::vector<std::string>& Events();
  std::string label;
  // Run after recording, with the message's name.
  std::function<void(const std::string&)> onMessage;

 private:
  void Received(const char* message);
  void OnPreCull() { Received("OnPreCull"); }
  void OnPreRender() { Received("OnPreRender"); }
  void OnPostRender() { Received("OnPostRender"); }
};
