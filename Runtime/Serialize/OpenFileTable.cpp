/*
 * Shares kSlotCount open-file slots among File objects. Acquire stamps a file's slot with a rising
 * counter. For a file not in the table, it closes the file with the lowest stamp and opens the new
 * one in that slot. Release closes a file and empties its slot.
 */
#include "Runtime/Serialize/OpenFileTable.h"

#include <cstdint>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

struct Slot {
  File* file = nullptr;
  uint32_t stamp = 0;
};

struct Table {
  Slot slots[OpenFileTable::kSlotCount];
  uint32_t counter = 0;
};

Table& GetTable() {
  static Table table;
  return table;
}

}  // namespace

namespace OpenFileTable {

void Acquire(File& file, const std::string& path) {
  Table& table = GetTable();
  ++table.counter;
  for (Slot& slot : table.slots) {
    // A file already in the table is only restamped, not reopened.
    if (slot.file == &file) {
      slot.stamp = table.counter;
      return;
    }
  }
  Slot* oldest = &table.slots[0];
  for (Slot& slot : table.slots)
    if (slot.stamp < oldest->stamp) oldest = &slot;
  if (oldest->file != nullptr) oldest->file->Close();
  oldest->file = &file;
  oldest->stamp = table.counter;
  // Silent: the one report of the failure is ours.
  if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
    ReportLogMessageString(Format("Could not open file %s for read", path.c_str()), 0, "Runtime/Serialize/FileCache",
                           __LINE__, kError);
}

void Release(File& file) {
  for (Slot& slot : GetTable().slots) {
    if (slot.file == &file) {
      file.Close();
      slot.file = nullptr;
      slot.stamp = 0;
    }
  }
}

int GetOpenCount() {
  int count = 0;
  for (const Slot& slot : GetTable().slots)
    if (slot.file != nullptr) ++count;
  return count;
}

}  // namespace OpenFileTable
