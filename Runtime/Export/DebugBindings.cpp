// Internal calls of KorvoEngine.Debug and KorvoEngine.KorvoLogWriter: script
// logs into the engine log, the class library's console into the engine's.
#include <string>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The level maps to a scripting mode: 0 is a log, 1 a warning and any other value, such as 2 or
// -1, an error, each also marked kMayIgnoreLineNumber.
void Debug_Internal_Log(int level, MonoString* message, MonoObject* context) {
  const int mode = level == 0 ? (kMayIgnoreLineNumber | kScriptingLog)
                   : level == 1 ? (kMayIgnoreLineNumber | kScriptingWarning)
                                : (kMayIgnoreLineNumber | kScriptingError);
  // When the context resolves to no object, instance id 0 is sent.
  Object* object = ScriptingObjectToObject(context);
  // The same fixed file string and number go with every message, whatever script logged it.
  ReportLogMessageString(MonoStringToCpp(message), 0, "Runtime/ExportGenerated/iPhonePlayer-armv6/KorvoEngineDebug",
                         34, mode, object ? object->GetInstanceID() : 0);
}

void KorvoLogWriter_WriteStringToKorvoLog(MonoString* text) {
  std::string utf8;
  // A string that fails the checked conversion prints nothing; the text goes through a %s format,
  // so percent signs in it print literally.
  if (MonoStringToCppChecked(text, utf8)) ConsolePrintf("%s", utf8.c_str());
}

const InternalCall kDebugCalls[] = {
    {"KorvoEngine.Debug::Internal_Log", SCRIPTING_CALL(Debug_Internal_Log)},
};

const InternalCall kKorvoLogWriterCalls[] = {
    {"KorvoEngine.KorvoLogWriter::WriteStringToKorvoLog",
     SCRIPTING_CALL(KorvoLogWriter_WriteStringToKorvoLog)},
};

}  // namespace

InternalCallTable GetDebugBindings() { return MakeInternalCallTable(kDebugCalls); }
InternalCallTable GetKorvoLogWriterBindings() { return MakeInternalCallTable(kKorvoLogWriterCalls); }
