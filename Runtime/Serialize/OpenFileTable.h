#pragma once
// The process-wide table that bounds how many files the disk caches keep
// open: five slots, the least recently used file being closed first. No lock:
// used under the persistent manager's lock.
#include <string>

class File;

namespace OpenFileTable {

constexpr int kSlotCount = 5;

// Marks the file as just used; when it holds no slot, takes the least
// recently used one (closing the file there) and opens the path for reading.
// A path that cannot be opened is reported and the handle stays closed, so
// the following read fails.
void Acquire(File& file, const std::string& path);
// Closes the file and frees its slot, when it holds one.
void Release(File& file);
// Number of files currently holding a slot.
int GetOpenCount();

}  // namespace OpenFileTable
