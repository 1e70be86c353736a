#include "Runtime/Scripting/InternalCallTable.h"

#include "Runtime/Mono/MonoIncludes.h"

void RegisterInternalCallTable(const InternalCallTable& table) {
  for (size_t i = 0; i < table.count; ++i) mono_add_internal_call(table.calls[i].name, table.calls[i].function);
}
