#pragma once
// The script boundary's audited tables: each managed class with internal
// calls has one table of (managed name, native function), registered with
// the runtime by name ("KorvoEngine.Class::member"). A test walks every
// extern method of the engine API against the tables.
#include <cstddef>
#include <vector>

struct InternalCall {
  const char* name;
  const void* function;
};

struct InternalCallTable {
  const InternalCall* calls;
  size_t count;
};

template <size_t N>
constexpr InternalCallTable MakeInternalCallTable(const InternalCall (&calls)[N]) {
  return InternalCallTable{calls, N};
}

// Registers every entry with the runtime (whose root domain exists).
void RegisterInternalCallTable(const InternalCallTable& table);

// The calls of the tables in order, each name once: a name that comes again
// is refused with an error and the first function stays.
std::vector<InternalCall> CollectInternalCalls(const std::vector<InternalCallTable>& tables);
// Registers what CollectInternalCalls keeps.
void RegisterInternalCallTables(const std::vector<InternalCallTable>& tables);
