/*
 * Implements the component and game-object operations built on GameObject: adding components with
 * their required classes and script checks, removing and destroying components and whole
 * hierarchies, and tag, camera and script-type queries. An add runs through AddComponentInChain,
 * which checks the class, adds each missing requirement through the same function, runs the script
 * checks and ends in CreateAndAddComponent. CreateAndAddComponent creates, attaches, binds and
 * resets the component. Destroying a game object takes two walks: parents are prepared before
 * children, then children are freed before parents. Since callbacks can destroy things, each step
 * that calls out checks the instance id again before going on.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ScriptComponentHost.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace Korvo;

namespace {

constexpr char kEngineNamespacePrefix[] = "KorvoEngine.";
constexpr const char* kDestroyedMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

// An add operation's refusal: written only when the caller asked for a reason.
void SetError(std::string* error, const std::string& message) {
  if (error) *error = message;
}

// Every report of the add and destroy operations carries the engine's fixed
// source name and the line of its message.
void ReportError(const std::string& message, int line, int instanceID = 0) {
  ReportLogMessageString(message, 0, "Runtime/Misc/GameObjectUtility", line, kError, instanceID);
}

// Script components are recognised by exact class id only.
bool IsScriptComponentClass(int classID) { return classID == ClassID(MonoBehaviour); }

MonoClass* GetBehaviourScriptClass(Component& behaviour) {
  ScriptComponentHost& host = GetScriptComponentHost();
  MonoScript* script = host.GetBehaviourScript(behaviour);
  // Null when the behaviour has no script bound.
  return script ? host.GetScriptClass(*script) : nullptr;
}

Transform* GetTransform(GameObject& gameObject) {
  // The first component deriving from Transform, or null when the list has none.
  return static_cast<Transform*>(QueryComponentByClassID(gameObject, ClassID(Transform)));
}

bool HasComponentDerivedFrom(const GameObject& gameObject, int classID) {
  return gameObject.CountDerivedComponents(classID) > 0;
}

// The adds in progress, innermost first: a script that requires itself, or
// scripts that require each other, would otherwise add without end. The
// chain lives on the stack of the nested adds.
struct PendingAdd {
  const GameObject* gameObject;
  int classID;
  const MonoScript* script;
  // The enclosing add's entry, null for the outermost add. Each entry lives in its own
  // AddComponentInChain frame.
  const PendingAdd* outer;
};

// A match needs the same game object, class and script. Example: script A requires B, and B
// requires A; when B's add walks its requirements it finds A in the chain and skips it.
bool IsBeingAdded(const PendingAdd* chain, const GameObject& gameObject, int classID, const MonoScript* script) {
  for (const PendingAdd* add = chain; add != nullptr; add = add->outer)
    if (add->gameObject == &gameObject && add->classID == classID && add->script == script) return true;
  return false;
}

Component* AddComponentInChain(GameObject& gameObject, int classID, MonoScript* script, std::string* error,
                               const PendingAdd* chain);

// Adds one required class, as the requirement steps of AddComponent do; the
// reason of a failure is left in error.
bool AddRequiredComponent(GameObject& gameObject, int classID, MonoScript* script, std::string& error,
                          const PendingAdd* chain) {
  // Cleared so that a successful add leaves no stale reason behind.
  error.clear();
  // An abstract required class fails here with a list of concrete choices, before any creation is
  // tried.
  return CheckRequiredClassIsConcrete(gameObject, classID, &error) &&
         AddComponentInChain(gameObject, classID, script, &error, chain) != nullptr;
}

// The script checks of AddComponent; false (with the reason) refuses the add.
bool CheckScriptCanBeAdded(MonoScript* script, std::string* error) {
  ScriptComponentHost& host = GetScriptComponentHost();
  if (script == nullptr) {
    SetError(error, "Can't add script behaviour because the script couldn't be found.");
    return false;
  }
  const char* name = host.GetScriptName(*script);
  const int status = host.GetClassCheckStatus(*script);
  MonoClass* klass = host.GetScriptClass(*script);
  // Status 4 refuses before the editor-script test. Every other nonzero status refuses with the
  // first matching message below.
  if (status == 4) {
    SetError(error, Format("Can't add script behaviour %s. The scripts file name does not match the name of the "
                           "class defined in the script!",
                           name));
    return false;
  }
  if (status != 0) {
    // The editor-script reason takes precedence over whatever the status says.
    if (host.IsEditorScript(*script))
      SetError(error, Format("Can't add script behaviour %s because it is an editor script. To attach a script it "
                             "needs to be outside the 'Editor' folder.",
                             name));
    else if (status == -1)
      SetError(error, Format("Script %s has not finished compilation yet. Please wait until compilation of the "
                             "script has finished and try again.",
                             name));
    else if (status == 5 && klass && host.IsInterface(klass))
      SetError(error, Format("Can't add script behaviour %s. The script can't be an interface!", name));
    else if (status == 5)
      SetError(error, Format("Can't add script behaviour %s. The script class can't be abstract!", name));
    else
      SetError(error, Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
    return false;
  }
  // Even a zero status needs a resolved class.
  if (klass == nullptr) {
    SetError(error, Format("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name));
    return false;
  }
  if (host.IsGeneric(klass)) {
    SetError(error, Format("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name));
    return false;
  }
  return true;
}

// The components a script class requires. Failures are reported and do not
// stop the add.
void AddScriptRequirements(GameObject& gameObject, MonoScript& script, const PendingAdd* chain) {
  ScriptComponentHost& host = GetScriptComponentHost();
  std::vector<MonoClass*> types;
  host.GetRequiredComponents(host.GetScriptClass(script), types);
  for (MonoClass* type : types) {
    // Null types from the host are ignored.
    if (type == nullptr) continue;
    bool satisfied = false;
    // Any existing component of the type or of a subclass satisfies the requirement.
    for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i) {
      Component* component = gameObject.GetComponentAtIndex(i);
      satisfied = component != nullptr && IsComponentOfScriptType(*component, type);
    }
    if (satisfied) continue;

    int requiredClassID = ClassID(MonoBehaviour);
    MonoScript* requiredScript = nullptr;
    const int engineClassID = Object::StringToClassID(host.GetClassName(type));
    // A type in the engine namespace (compared without regard to case) that names a registered
    // component class is added as that engine class. Otherwise the script for the type is looked
    // up, and a type without a script is skipped silently.
    if (StrICmp(host.GetClassNamespace(type).c_str(), "KorvoEngine") == 0 && engineClassID != -1 &&
        Object::IsDerivedFromClassID(engineClassID, ClassID(Component))) {
      requiredClassID = engineClassID;
    } else {
      requiredScript = host.FindScriptByClass(type);
      if (requiredScript == nullptr) continue;
    }
    // A requirement already being added higher in the chain is skipped, so mutual requirements
    // terminate.
    if (IsBeingAdded(chain, gameObject, requiredClassID, requiredScript)) continue;
    const int instanceID = gameObject.GetInstanceID();
    std::string error;
    // Failures are only reported; the add of the requiring script goes on.
    if (!AddRequiredComponent(gameObject, requiredClassID, requiredScript, error, chain)) ReportError(error, 272);
    // Stops when a requirement's callbacks destroyed the game object.
    if (!StillExists(instanceID, &gameObject)) return;
  }
}

void AddComponentsByNamesV(GameObject& gameObject, const char* firstName, va_list names) {
  bool first = true;
  // The names end at the first null argument, so callers must pass a terminating null. Each name
  // is added independently, and a failure does not stop the next name.
  for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*)) {
    std::string error;
    if (AddComponentByName(gameObject, name, &error) == nullptr) ReportError(error, first ? 333 : 341);
    first = false;
  }
}

namespace {

// A step of the walks below: a transform and the index of its next child.
// Hierarchies may be far deeper than the native stack allows recursion.
struct HierarchyStep {
  GameObject* gameObject;
  Transform* transform;
  // Index of the next child to visit. The child count is read again on every step.
  int next;
};

}  // namespace

void PrepareHierarchyForDestruction(GameObject& gameObject) {
  // Parents before children. Index walk: a destruction message may change
  // the children. An entry that does not resolve is skipped.
  std::vector<HierarchyStep> steps;
  // The root is prepared before it is pushed, and every child is prepared before its own step is
  // pushed. Each game object therefore gets WillDestroyGameObject before its children do.
  gameObject.WillDestroyGameObject();
  steps.push_back({&gameObject, GetTransform(gameObject), 0});
  while (!steps.empty()) {
    // This reference to the back element is not used after push_back, which may reallocate the
    // vector.
    HierarchyStep& step = steps.back();
    if (step.transform == nullptr || step.next >= step.transform->GetChildrenCount()) {
      steps.pop_back();
      continue;
    }
    // next advances before the child's callbacks run, so each index is visited once even if a
    // callback changes the children.
    Transform* child = step.transform->GetChild(step.next++);
    GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
    if (childObject == nullptr) continue;
    childObject->WillDestroyGameObject();
    steps.push_back({childObject, GetTransform(*childObject), 0});
  }
}

void DestroyHierarchyBottomUp(GameObject& gameObject) {
  // Children before parents. The entries stay in the lists: the game
  // object's destructor does not touch them.
  std::vector<HierarchyStep> steps;
  steps.push_back({&gameObject, GetTransform(gameObject), 0});
  while (!steps.empty()) {
    HierarchyStep& step = steps.back();
    if (step.transform != nullptr && step.next < step.transform->GetChildrenCount()) {
      Transform* child = step.transform->GetChild(step.next++);
      if (GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
        steps.push_back({childObject, GetTransform(*childObject), 0});
      continue;
    }
    // Copied before pop_back, which invalidates step.
    GameObject* done = step.gameObject;
    steps.pop_back();
    // A finished game object's components are destroyed, then the object itself. Its children were
    // already destroyed when their own steps popped.
    for (int i = 0; i < done->GetComponentCount(); ++i) DestroySingleObject(done->GetComponentAtIndex(i));
    DestroySingleObject(done);
  }
}

// The component leaves its game object (unless the removal check refuses)
// and is destroyed; a component in no game object is destroyed at once.
void DestroyComponentImmediate(Component& component, bool skipRemovalCheck) {
  // A script behaviour already being destroyed is refused with the multiple-destruction report.
  if (IsScriptComponentClass(component.GetClassID()) && GetScriptComponentHost().IsBehaviourBeingDestroyed(component)) {
    ReportError(kDestroyedMultipleTimes, 899);
    return;
  }
  GameObject* gameObject = component.GetGameObjectPtr();
  // A component without a game object skips the removal check and deactivation.
  if (gameObject == nullptr) {
    component.WillDestroyComponent();
    DestroySingleObject(&component);
    return;
  }
  if (gameObject->IsDestroying()) {
    ReportError(kDestroyedMultipleTimes, 909);
    return;
  }
  std::string error;
  // skipRemovalCheck bypasses CanRemoveComponent's Transform and dependency tests.
  if (!skipRemovalCheck && !CanRemoveComponent(component, &error)) {
    ReportError(error, 916, component.GetInstanceID());
    return;
  }

  // The component's own messages may destroy it; its id tells.
  const int instanceID = component.GetInstanceID();
  // Only a live game object's component is deactivated. A component of an inactive or persistent
  // game object gets WillDestroyComponent alone.
  if (gameObject->IsActive()) {
    component.Deactivate(Component::kWillDestroySingleComponent);
    // If IDToPointer no longer returns this component, a callback destroyed it, and the rest is
    // skipped.
    if (IDToPointer(instanceID) != &component) return;
  }
  component.WillDestroyComponent();
  if (IDToPointer(instanceID) != &component) return;

  // The index is looked up after the callbacks, which may have changed the list.
  const int index = gameObject->GetComponentIndex(&component);
  if (index == -1)
    ReportError("Component Removing internal failure", 954);
  else
    gameObject->RemoveComponentAtIndex(index);
  // The component is destroyed even when no entry was found.
  DestroySingleObject(&component);
}

void DestroyGameObjectImmediate(GameObject& gameObject) {
  if (gameObject.IsDestroying()) {
    ReportError(kDestroyedMultipleTimes, 969);
    return;
  }
  DestroyGameObjectHierarchy(gameObject);
}

Component* CreateAndAddForConsistency(GameObject& gameObject, int classID) {
  // Fits CreateAndAddComponent to the hook's two-argument signature; script and error take their
  // declared defaults.
  return CreateAndAddComponent(gameObject, classID);
}


}  // namespace

namespace {

Component* AddComponentInChain(GameObject& gameObject, int classID, MonoScript* script, std::string* error,
                               const PendingAdd* outer) {
  const std::string& className = Object::ClassIDToString(classID);
  // Refused first: any class not derived from Component.
  if (!Object::IsDerivedFromClassID(classID, ClassID(Component))) {
    SetError(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
    return nullptr;
  }
  // Existing components of the class or of any subclass count. IsMultipleAllowed is asked about
  // the exact class being added.
  if (HasComponentDerivedFrom(gameObject, classID) && !IsMultipleAllowed(classID)) {
    SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                           "object!",
                           className.c_str(), gameObject.GetName()));
    return nullptr;
  }

  // This add's chain entry, visible to the nested adds below.
  const PendingAdd pending = {&gameObject, classID, script, outer};
  const int instanceID = gameObject.GetInstanceID();
  // A copy: adding a requirement may query (and so extend) the tables.
  const std::vector<int> required = GetRequiredComponentClasses(classID);
  for (int requiredClassID : required) {
    if (HasComponentDerivedFrom(gameObject, requiredClassID)) continue;
    // Engine-class requirements are matched with a null script.
    if (IsBeingAdded(&pending, gameObject, requiredClassID, nullptr)) continue;
    std::string requirementError;
    const bool added = AddRequiredComponent(gameObject, requiredClassID, nullptr, requirementError, &pending);
    // A callback of the requirement may have destroyed the game object.
    if (!StillExists(instanceID, &gameObject)) return nullptr;
    if (!added) {
      // A failed requirement aborts the add. The reason is reported here, and the caller's error
      // is not written.
      ReportError(requirementError, 139);
      return nullptr;
    }
  }

  // Script checks come after the engine requirements, so those may already be attached when a
  // script check refuses.
  if (IsScriptComponentClass(classID)) {
    if (!CheckScriptCanBeAdded(script, error)) return nullptr;
    // script is non-null here, because CheckScriptCanBeAdded refuses null.
    AddScriptRequirements(gameObject, *script, &pending);
    if (!StillExists(instanceID, &gameObject)) return nullptr;
  }

  const RTTI* rtti = Object::GetRTTI(classID);
  // An abstract class is refused only after its requirements and script checks have run.
  if (rtti && rtti->isAbstract) {
    SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                           "is derived from '%s' instead.",
                           className.c_str(), className.c_str()));
    return nullptr;
  }
  return CreateAndAddComponent(gameObject, classID, script, error);
}

}  // namespace

Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error) {
  return AddComponentInChain(gameObject, classID, script, error, nullptr);
}

bool CheckRequiredClassIsConcrete(GameObject& gameObject, int requiredClassID, std::string* error) {
  const RTTI* rtti = Object::GetRTTI(requiredClassID);
  if (rtti == nullptr || !rtti->isAbstract) return true;
  std::vector<int> concrete;
  Object::FindAllDerivedClasses(requiredClassID, concrete, true);
  std::string list;
  for (int classID : concrete) {
    if (!list.empty()) list += " or ";
    list += "'" + Object::ClassIDToString(classID) + "'";
  }
  SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                         list.c_str(), gameObject.GetName()));
  return false;
}

Component* CreateAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error) {
  Object* object = Object::CreateInstance(classID);
  if (object == nullptr) {
    SetError(error, Format("Can't add component because the component '%s' can't be produced.",
                           Object::ClassIDToString(classID).c_str()));
    return nullptr;
  }
  Component* component = static_cast<Component*>(object);
  const int componentID = component->GetInstanceID();
  // The first Reset runs before attaching, so the PostLoad inside AddComponentInternal sees reset
  // fields.
  component->Reset();
  gameObject.AddComponentInternal(component);
  // Its first PostLoad or a receiver of "OnDidAddComponent" may have destroyed
  // the component or its game object (and with it the component).
  if (!StillExists(componentID, component)) return nullptr;
  if (IsScriptComponentClass(classID)) {
    // Binding the script runs its constructor, and for a behaviour already
    // enabled "Awake" and "OnEnable": each may destroy what it is added to.
    GetScriptComponentHost().SetBehaviourScript(*component, script);
    if (!StillExists(componentID, component)) return nullptr;
  }
  // After attaching and binding come a second Reset, ContextualReset and the creation PostLoad, in
  // that order.
  component->Reset();
  component->ContextualReset();
  component->PostLoad(kPostLoadCreated);
  // Null when the final PostLoad destroyed the component.
  return StillExists(componentID, component) ? component : nullptr;
}

Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error) {
  // sizeof counts the terminating null, hence the minus one. A name that carries the engine prefix
  // is looked up without it.
  const size_t prefixLength = sizeof(kEngineNamespacePrefix) - 1;
  if (std::strncmp(name, kEngineNamespacePrefix, prefixLength) == 0) name += prefixLength;

  const int classID = Object::StringToClassID(name);
  // A registered component class wins over a script with the same name.
  if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
    return AddComponent(gameObject, classID, nullptr, error);
  if (MonoScript* script = GetScriptComponentHost().FindScriptByClassName(name))
    return AddComponent(gameObject, ClassID(MonoBehaviour), script, error);

  // Unknown names and registered non-component classes get different reasons.
  if (classID == -1)
    SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
  else
    SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
  return nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...) {
  va_list names;
  va_start(names, firstName);
  AddComponentsByNamesV(gameObject, firstName, names);
  va_end(names);
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...) {
  GameObject* gameObject = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
  if (gameObject == nullptr) return nullptr;
  // The object is initialized and activated before any add, so components added to a live object
  // receive the activated PostLoad.
  InitializeNewGameObject(*gameObject, name);
  va_list names;
  va_start(names, firstComponent);
  AddComponentsByNamesV(*gameObject, firstComponent, names);
  va_end(names);
  // Returned even when every add failed; failures are only reported.
  return gameObject;
}

void InstallCreateAndAddComponentHook() { SetCreateAndAddComponentFunction(&CreateAndAddForConsistency); }

void InitializeNewGameObject(GameObject& gameObject, const char* name) {
  gameObject.Reset();
  gameObject.SetName(name);
  gameObject.PostLoad(kPostLoadCreated);
  // Activate comes after the creation PostLoad. A new object has no components yet, so activation
  // only joins an active list.
  gameObject.Activate();
}

void ResetComponentToDefaults(Component& component) {
  component.Reset();
  component.ContextualReset();
  component.PostLoad(kPostLoadDefault);
}

bool CanRemoveComponent(Component& component, std::string* error) {
  GameObject* gameObject = component.GetGameObjectPtr();
  // A component that is not listed on a game object cannot be removed; error is left untouched in
  // that case.
  if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1) return false;
  if (component.IsDerivedFrom(ClassID(Transform))) {
    SetError(error, "Can't destroy Transform component. If you want to destroy the game object please call "
                    "'Destroy' on the game object instead. Destroying the transform component is not allowed.");
    return false;
  }

  ScriptComponentHost& host = GetScriptComponentHost();
  const int classID = component.GetClassID();
  MonoClass* removedScriptClass = IsScriptComponentClass(classID) ? GetBehaviourScriptClass(component) : nullptr;
  std::string dependents;
  int sameKind = 0;
  auto addDependent = [&dependents](const std::string& name) {
    if (!dependents.empty()) dependents += ", ";
    dependents += name;
  };

  for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
    const int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
    // Each listed class whose required list contains the removed component's exact class id is a
    // dependent. Example: when the Joint row is registered, removing the only Rigidbody while a
    // joint is present names that joint.
    const std::vector<int>& required = GetRequiredComponentClasses(entryClassID);
    if (std::binary_search(required.begin(), required.end(), classID))
      addDependent(Object::ClassIDToString(entryClassID));

    Component* entry = IsScriptComponentClass(entryClassID) ? gameObject->GetComponentAtIndex(i) : nullptr;
    MonoClass* entryScriptClass = entry ? GetBehaviourScriptClass(*entry) : nullptr;
    if (entryScriptClass != nullptr) {
      std::vector<MonoClass*> types;
      host.GetRequiredComponents(entryScriptClass, types);
      for (MonoClass* type : types)
        if (type != nullptr && IsComponentOfScriptType(component, type))
          addDependent(host.GetClassName(entryScriptClass) + " (Script)");
      // Counts components of the same kind, the removed one included: the same script class for
      // scripts, the same exact class id otherwise.
      if (removedScriptClass == entryScriptClass) ++sameKind;
    } else if (entryClassID == classID) {
      ++sameKind;
    }
  }

  // Removal is allowed with no dependents, or when another component of the same kind remains.
  // Example: two behaviours of one script and a third script requiring it give sameKind 2, so
  // either behaviour may go.
  if (dependents.empty() || sameKind > 1) {
    if (error) error->clear();
    return true;
  }
  SetError(error, Format("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(),
                         dependents.c_str()));
  return false;
}

std::string GetComponentDisplayName(Component& component) {
  if (IsScriptComponentClass(component.GetClassID())) {
    ScriptComponentHost& host = GetScriptComponentHost();
    if (MonoScript* script = host.GetBehaviourScript(component))
      return std::string(host.GetScriptName(*script)) + " (Script)";
  }
  return component.GetClassName();
}

void DestroyObjectImmediate(Object* object, bool skipRemovalCheck) {
  // The switch is checked before null, so while it is set even a null object produces the report.
  if (GetDisableImmediateDestruction()) {
    ReportError("Destroying object immediately is not permitted during physics trigger and contact callbacks. You "
                "must use Destroy instead.",
                885, object ? object->GetInstanceID() : 0);
    return;
  }
  if (object == nullptr) return;
  // Components and game objects take their full destruction paths; any other object is destroyed
  // directly.
  if (object->IsDerivedFrom(ClassID(Component)))
    DestroyComponentImmediate(*static_cast<Component*>(object), skipRemovalCheck);
  else if (object->IsDerivedFrom(ClassID(GameObject)))
    DestroyGameObjectImmediate(*static_cast<GameObject*>(object));
  else
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject) {
  // Every object in the hierarchy is prepared first, then the root leaves its parent, then
  // everything is destroyed children first.
  PrepareHierarchyForDestruction(gameObject);
  if (Transform* transform = GetTransform(gameObject)) transform->RemoveFromParent();
  DestroyHierarchyBottomUp(gameObject);
}

void DeleteGameObjectAndComponents(GameObject* gameObject) {
  if (gameObject == nullptr) return;
  // The object map stays locked across every delete. Entries not yet resolved are found by their
  // id.
  Object::LockObjectMap();
  for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
    const ImmediatePtr<Component>& entry = gameObject->GetComponentPtrAtIndex(i);
    Object* component = entry.IsResolved() ? entry.Resolve() : IDToPointer(entry.GetInstanceID());
    Object::Delete(component);
  }
  Object::Delete(gameObject);
  Object::UnlockObjectMap();
}

// Deferred destruction takes the full immediate path with the removal check enabled.
void DelayedDestroyCallback(Object* object, void*) { DestroyObjectImmediate(object, false); }

GameObject* FindGameObjectWithTag(uint16_t tag) {
  // Only active tagged objects are searched, so tag 0 never matches here. The first match in list
  // order is returned.
  for (GameObject& gameObject : GetActiveTaggedGameObjects())
    if (gameObject.GetTag() == tag) return &gameObject;
  return nullptr;
}

void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& gameObjects) {
  for (GameObject& gameObject : GetActiveTaggedGameObjects())
    if (gameObject.GetTag() == tag) gameObjects.push_back(&gameObject);
}

Behaviour* FindMainCamera() {
  for (GameObject& gameObject : GetActiveTaggedGameObjects()) {
    if (gameObject.GetTag() != kMainCameraTag) continue;
    // The first enabled camera among active objects with the main-camera tag. A tagged object
    // whose camera is disabled or absent is passed over.
    Behaviour* camera = static_cast<Behaviour*>(QueryComponentByClassID(gameObject, ClassID(Camera)));
    if (camera && camera->GetEnabled()) return camera;
  }
  return nullptr;
}

void BroadcastMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data) {
  std::vector<Object*> gameObjects;
  Object::FindObjectsOfClass(ClassID(GameObject), &gameObjects);
  std::set<int> activeIDs;
  for (Object* object : gameObjects)
    if (static_cast<GameObject*>(object)->IsActive()) activeIDs.insert(object->GetInstanceID());

  // Ids are gathered first, and each object is looked up again before sending, so a game object
  // destroyed or deactivated by an earlier delivery is skipped. std::set orders delivery by
  // instance id.
  for (int instanceID : activeIDs) {
    GameObject* gameObject = static_cast<GameObject*>(IDToPointer(instanceID));
    if (gameObject && gameObject->IsActive()) gameObject->SendMessageAny(message, data);
  }
}

Component* QueryComponentOfScriptClass(GameObject& gameObject, int classID, MonoScript* script) {
  // Engine classes use the plain derived-class lookup; only script behaviours compare script
  // classes.
  if (!IsScriptComponentClass(classID)) return QueryComponentByClassID(gameObject, classID);
  ScriptComponentHost& host = GetScriptComponentHost();
  MonoClass* klass = script ? host.GetScriptClass(*script) : nullptr;
  if (klass == nullptr) return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    if (!IsScriptComponentClass(gameObject.GetComponentClassIDAtIndex(i))) continue;
    Component* behaviour = gameObject.GetComponentAtIndex(i);
    MonoClass* behaviourClass = behaviour ? GetBehaviourScriptClass(*behaviour) : nullptr;
    // A behaviour whose script class derives from the requested one matches; the first in list
    // order is returned.
    if (behaviourClass && host.IsSubclassOf(behaviourClass, klass)) return behaviour;
  }
  return nullptr;
}

bool IsComponentOfScriptType(Component& component, MonoClass* klass) {
  ScriptComponentHost& host = GetScriptComponentHost();
  const int classID = component.GetClassID();
  MonoClass* componentClass =
      IsScriptComponentClass(classID) ? GetBehaviourScriptClass(component) : host.GetClassForClassID(classID);
  return componentClass != nullptr && klass != nullptr && host.IsSubclassOf(componentClass, klass);
}

std::string ObjectToString(Object* object) {
  if (object == nullptr) return "null";
  std::string type;
  // Scripts show their full class name. Engine objects show their class name behind the engine
  // prefix, so a Camera named Main reads "Main (" + prefix + "Camera)".
  if (IsScriptComponentClass(object->GetClassID()))
    type = GetScriptComponentHost().GetScriptFullClassName(*static_cast<Component*>(object));
  else
    type = kEngineNamespacePrefix + object->GetClassName();
  return Format("%s (%s)", object->GetName(), type.c_str());
}
