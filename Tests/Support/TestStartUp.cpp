#include "Tests/Support/TestStartUp.h"

#include <vector>

#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

std::vector<ClassRegistrationFunction>& CollectedRegistrations() {
  static std::vector<ClassRegistrationFunction> registrations;
  return registrations;
}

std::string& SetupLog() {
  static std::string log;
  return log;
}

void AppendToSetupLog(const char* text) { SetupLog() += text; }

}  // namespace

bool AddTestClassRegistration(ClassRegistrationFunction registration) {
  CollectedRegistrations().push_back(registration);
  return true;
}

void RunTestStartUp(ClassRegistrationFunction registerEngineClasses) {
  static bool done = false;
  if (done) return;
  done = true;
  // A sink of its own rather than a ConsoleCapture, so that a capture the
  // calling test holds keeps its text.
  const ConsoleSink previous = SetConsoleSink(&AppendToSetupLog);
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  registerEngineClasses();
  for (ClassRegistrationFunction registration : CollectedRegistrations()) registration();
  CompleteClassRegistration();
  SetConsoleSink(previous);
}

const std::string& GetTestRegistrySetupLog() { return SetupLog(); }
