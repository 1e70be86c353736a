#include "Runtime/ExportGenerated/StartupRegistration.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/PlatformInvokeSymbols.h"
#include "Runtime/Misc/EngineClassRegistration.h"

bool gEnableGyroscope = false;
bool gDirectAOTInvoke = false;

void registerScriptModules() {
  gEnableGyroscope = false;
  // The runtime compiles every method when it is first called, so scripts
  // always run through the runtime's own invoke; the switch is kept for the
  // scripting host. The runtime's ahead-of-time-only mode is not set: with
  // no precompiled code it would refuse to run any method.
  gDirectAOTInvoke = true;
  // No ahead-of-time module info records exist to register: the assemblies
  // that load are those the scripting manager's "m_AssemblyNames" lists,
  // read from "Data/Managed" and compiled on first use.
  //
  // The platform-invoke symbols are bound by the runtime itself, which
  // resolves [DllImport("__Internal")] against the symbols the executable
  // exports; the table's reference keeps each function in the executable.
  (void)GetPlatformInvokeSymbols();
}

void registerPlayerClasses() {
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
}
