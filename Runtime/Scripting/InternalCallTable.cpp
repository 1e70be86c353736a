#include "Runtime/Scripting/InternalCallTable.h"

#include <set>
#include <string>

#include "Runtime/Scripting/ScriptingIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void RegisterInternalCallTable(const InternalCallTable& table) {
  for (size_t i = 0; i < table.count; ++i) mono_add_internal_call(table.calls[i].name, table.calls[i].function);
}

// The runtime would let a later registration of a name replace the earlier
// one silently, so two classes claiming one member would swap behaviour
// depending on table order.
std::vector<InternalCall> CollectInternalCalls(const std::vector<InternalCallTable>& tables) {
  std::vector<InternalCall> calls;
  std::set<std::string> names;
  for (const InternalCallTable& table : tables) {
    for (size_t i = 0; i < table.count; ++i) {
      if (!names.insert(table.calls[i].name).second) {
        ErrorString(Format("The internal call %s is registered twice; the second registration is refused.",
                           table.calls[i].name));
        continue;
      }
      calls.push_back(table.calls[i]);
    }
  }
  return calls;
}

void RegisterInternalCallTables(const std::vector<InternalCallTable>& tables) {
  for (const InternalCall& call : CollectInternalCalls(tables)) mono_add_internal_call(call.name, call.function);
}
