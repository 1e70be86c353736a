/*
 * Carries out scripts' requests on game objects: it creates a named object with a Transform, adds
 * a component by managed type or by name, and finds a component of a managed type. A managed class
 * counts as an engine class when it sits in the KorvoEngine namespace and has a class id; such a
 * class is resolved to its class id by name. Any other class becomes a MonoBehaviour bound to a
 * script, taken from the Mono manager or made on the spot. A failed add is logged against the game
 * object only when an error text exists and the object still exists; otherwise the caller just
 * gets null.
 */
#include "Runtime/Export/GameObjectExport.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Logs at kLog level and passes the game object's instance id, so the message is tied to that
// object.
void ReportAddFailure(const std::string& error, const Korvo::GameObject& gameObject) {
  ReportLogMessageString(error, 0, KORVO_FILE, __LINE__, kLog, gameObject.GetInstanceID());
}

}  // namespace

// Both tests must pass: a class in the KorvoEngine namespace that the class table doesn't know is
// handled as a script class.
bool IsNativeEngineClass(MonoClass* klass) {
  return std::strcmp(mono_class_get_namespace(klass), "KorvoEngine") == 0 && ManagedClassToClassID(klass) != -1;
}

Korvo::GameObject* CreateGameObjectFromScript(MonoString* name) {
  const std::string text = name ? MonoStringToCpp(name) : std::string("New Game Object");
  // Only a Transform is requested as a component.
  return CreateGameObjectWithComponents(text.c_str(), "Transform", nullptr);
}

MonoObject* AddComponentWithType(Korvo::GameObject& gameObject, MonoObject* type) {
  MonoClass* klass = GetClassFromTypeObject(type);
  // A type object that resolves to no class gives null without any log message.
  if (!klass) return nullptr;
  int classID = -1;
  MonoScript* script = nullptr;
  if (IsNativeEngineClass(klass)) {
    classID = Object::StringToClassID(mono_class_get_name(klass));
  } else {
    MonoManager* manager = GetMonoManager();
    script = manager ? manager->FindScriptByClass(klass) : nullptr;
    // Runs when the manager has no script for the class, and also when there is no manager.
    if (!script) script = MakeScriptAssetForClass(klass);
    classID = ClassID(MonoBehaviour);
  }
  std::string error;
  const int gameObjectID = gameObject.GetInstanceID();
  // A negative class id skips the add and leaves the error text empty, which later selects the
  // generic message.
  Korvo::Component* component = classID < 0 ? nullptr : AddComponent(gameObject, classID, script, &error);
  // The new component's own messages may have destroyed it, or its game
  // object: nothing failed, there is just nothing to answer.
  if (!component && classID >= 0 && error.empty()) return nullptr;
  // Checked by the saved id because the reference may point at an object that was destroyed during
  // the add.
  if (!component && !StillExists(gameObjectID, &gameObject)) return nullptr;
  if (!component) {
    // Example: an engine class whose name StringToClassID doesn't know gives classID -1, so the
    // add is skipped and the error stays empty; the early return above needs classID >= 0, so this
    // generic text is logged.
    ReportAddFailure(error.empty() ? std::string("Can't add component: the class is not an engine class") : error,
                     gameObject);
    return nullptr;
  }
  return ObjectToScriptingObject(component);
}

MonoObject* AddComponentWithName(Korvo::GameObject& gameObject, const char* name) {
  std::string error;
  const int gameObjectID = gameObject.GetInstanceID();
  Korvo::Component* component = AddComponentByName(gameObject, name, &error);
  // With no class-id step that can fail, an empty error always means a silent null here.
  if (!component && (error.empty() || !StillExists(gameObjectID, &gameObject))) return nullptr;
  if (!component) {
    ReportAddFailure(error, gameObject);
    return nullptr;
  }
  return ObjectToScriptingObject(component);
}

MonoObject* GetScriptingComponent(Korvo::GameObject& gameObject, MonoObject* type) {
  MonoClass* klass = GetClassFromTypeObject(type);
  if (!klass) return nullptr;
  // MonoBehaviour is an engine class, but it goes through the script-component loop below instead
  // of the class-id query.
  if (IsNativeEngineClass(klass) && ManagedClassToClassID(klass) != ClassID(MonoBehaviour)) {
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    // A class name without a class id gives null before the query runs.
    return classID < 0 ? nullptr : ObjectToScriptingObject(QueryComponentByClassID(gameObject, classID));
  }
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    // Components that don't derive from MonoBehaviour are skipped by class id, so the static_cast
    // below only ever sees script components.
    if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour))) continue;
    Korvo::Component* component = gameObject.GetComponentAtIndex(i);
    // The first matching script component in component order wins, and its managed instance is
    // returned.
    if (component && IsComponentOfScriptType(*component, klass))
      return static_cast<MonoBehaviour*>(component)->GetInstance();
  }
  return nullptr;
}
