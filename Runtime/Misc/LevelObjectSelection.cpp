/*
 * Walks a level file's object table in order, taking level managers and skipping global managers
 * until the first object that is neither; that object and every one after it are taken whatever
 * their class.
 */
#include "Runtime/Misc/LevelObjectSelection.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile.h"

int SelectLevelObjects(const SerializedFile& file, bool additive, std::vector<int>& selected) {
  std::vector<int> pathIDs;
  file.ListObjectPathIDs(pathIDs);
  int managers = 0;
  for (size_t i = 0; i < pathIDs.size(); ++i) {
    const int classID = file.GetObjectClassID(pathIDs[i]);
    if (Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager))) {
      if (additive && classID != ClassID(LightmapSettings)) continue;
      selected.push_back(pathIDs[i]);
      ++managers;
    } else if (!Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager))) {
      // Example: table [level manager, global manager, game object, level manager] selects [level
      // manager, game object, level manager] and returns 1, since the count stops here.
      selected.insert(selected.end(), pathIDs.begin() + static_cast<std::ptrdiff_t>(i), pathIDs.end());
      break;
    }
  }
  return managers;
}
