/*
 * Builds two lookup tables from fixed name lists: for each component class, the sorted ids of the
 * classes it requires; and the set of classes allowed more than once per game object. Names become
 * ids through the class registry. A requirement row applies to the named class and to every class
 * derived from it. Both lookups build the tables on their first call and afterwards answer from
 * the maps.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"

namespace {

struct RequirementRow {
  const char* className;
  const char* requiredClassName;
};

// Rows naming classes that this player does not register contribute nothing.
const RequirementRow kRequirementRows[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
};

// Matched by exact class id only. Derived classes are not added, so a subclass of a listed class
// is refused a second instance unless it is listed itself.
const char* const kMultipleInstanceClasses[] = {
    "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "AudioSource", "Skybox", "MonoBehaviour", "NetworkView",
};

struct RequirementTables {
  std::map<int, std::vector<int>> required;
  std::map<int, bool> multipleAllowed;
  // Set at the start of the build, so every later call to InitializeComponentRequirements returns
  // at once.
  bool built = false;
};

RequirementTables& GetTables() {
  static RequirementTables tables;
  return tables;
}

void InsertSorted(std::vector<int>& ids, int id) {
  // Keeps each vector sorted and free of duplicates, which CanRemoveComponent's binary_search
  // relies on. Example: inserting 5 into {2,5,9} leaves it unchanged; inserting 4 gives {2,4,5,9}.
  auto it = std::lower_bound(ids.begin(), ids.end(), id);
  if (it == ids.end() || *it != id) ids.insert(it, id);
}

}  // namespace

void InitializeComponentRequirements() {
  RequirementTables& tables = GetTables();
  if (tables.built) return;
  tables.built = true;
  tables.required.clear();
  tables.multipleAllowed.clear();

  std::vector<int> derived;
  for (const RequirementRow& row : kRequirementRows) {
    const int classID = Object::StringToClassID(row.className);
    const int requiredID = Object::StringToClassID(row.requiredClassName);
    // -1 means the name is not registered, so the row is skipped.
    if (classID == -1 || requiredID == -1) continue;
    derived.clear();
    // The requirement passes down the hierarchy. A row for Collider also fills the entry of every
    // class the registry reports as derived from Collider.
    Object::FindAllDerivedClasses(classID, derived, false);
    for (int d : derived) InsertSorted(tables.required[d], requiredID);
    InsertSorted(tables.required[classID], requiredID);
  }

  for (const char* name : kMultipleInstanceClasses) {
    const int classID = Object::StringToClassID(name);
    if (classID != -1) tables.multipleAllowed[classID] = true;
  }
}

const std::vector<int>& GetRequiredComponentClasses(int classID) {
  InitializeComponentRequirements();
  // operator[] inserts an empty vector for an id never seen, so the returned reference stays valid
  // and empty means no requirement.
  return GetTables().required[classID];
}

bool IsMultipleAllowed(int classID) {
  InitializeComponentRequirements();
  // operator[] inserts false for an unlisted id.
  return GetTables().multipleAllowed[classID];
}
