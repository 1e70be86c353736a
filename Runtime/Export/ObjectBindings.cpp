// Internal calls of KorvoEngine.Object, KorvoEngine.Component and
// KorvoEngine.Behaviour.
#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/GUIElementBindings.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/LevelKeepHost.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// "%s (%s)" with the name and the type name; "null" for a destroyed object.
MonoString* Object_ToString(MonoObject* self) {
  Object* object = ScriptingObjectToObject(self);
  if (!object) return CreateMonoStringOrEmpty("null");
  std::string type;
  // Script behaviours report their script's qualified class name; any other object gets
  // "KorvoEngine." plus its native class name, so an object "Door" whose class name is "Light"
  // prints "Door (KorvoEngine.Light)".
  if (object->GetClassID() == ClassID(MonoBehaviour))
    type = static_cast<MonoBehaviour*>(object)->GetQualifiedClassName();
  else
    type = "KorvoEngine." + object->GetClassName();
  return CreateMonoStringOrEmpty(std::string(object->GetName()) + " (" + type + ")");
}

// Unlike ToString, reading the name of a destroyed object raises.
MonoString* Object_get_name(MonoObject* self) {
  Object* object = ScriptingObjectToObject(self);
  if (!object) RaiseNullExceptionObject(self);
  return CreateMonoStringOrEmpty(object->GetName());
}

void Object_set_name(MonoObject* self, MonoString* name) {
  Object* object = ScriptingObjectToObject(self);
  if (!object) RaiseNullExceptionObject(self);
  object->SetName(MonoStringToCpp(name).c_str());
}

// Equality of two managed objects is left entirely to CompareScriptingObjects.
mono_bool Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs) { return CompareScriptingObjects(lhs, rhs); }

void Object_set_hideFlags(MonoObject* self, int flags) {
  Object* object = ScriptingObjectToObject(self);
  if (!object) RaiseNullExceptionObject(self);
  object->SetHideFlags(flags);
}

// Each component's class ID is tested before the component is fetched; non-Behaviours and null
// component slots are skipped.
void DisableBehavioursOf(Korvo::GameObject& gameObject) {
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(Behaviour))) continue;
    if (Korvo::Component* component = gameObject.GetComponentAtIndex(i))
      static_cast<Behaviour*>(component)->SetEnabled(false);
  }
}

// Destruction waits for the delayed-call pass; a delay of 0 or less disables
// the behaviours it ends at once so that they stop receiving messages now.
void Object_Destroy(MonoObject* target, float delay) {
  Object* object = ScriptingObjectToObject(target);
  // A null or destroyed target is ignored without any error.
  if (!object) return;
  // A positive delay skips the disabling and only schedules destruction.
  if (delay <= 0.0f) {
    if (object->IsDerivedFrom(ClassID(Behaviour))) {
      static_cast<Behaviour*>(object)->SetEnabled(false);
    } else if (Korvo::GameObject* gameObject = ToGameObject(object)) {
      DisableBehavioursOf(*gameObject);
      if (Transform* transform = gameObject->QueryComponent<Transform>()) {
        for (int i = 0; i < transform->GetChildrenCount(); ++i) {
          Transform* child = transform->GetChild(i);
          if (child && child->GetGameObjectPtr()) DisableBehavioursOf(*child->GetGameObjectPtr());
        }
      }
    }
  }
  // Every non-null target reaches the delayed destroy, whatever its delay or type.
  DestroyObjectDelayed(object, delay);
}

// A null target is ignored; the object is destroyed at once with false passed, whatever the
// managed flag says.
void Object_DestroyImmediate(MonoObject* target, mono_bool /*allowDestroyingAssets*/) {
  Object* object = ScriptingObjectToObject(target);
  if (object) DestroyObjectImmediate(object, false);
}

// A destroyed source raises; otherwise the wrapper of the clone is returned.
MonoObject* Object_Internal_CloneSingle(MonoObject* source) {
  Object* object = ScriptingObjectToObject(source);
  if (!object) RaiseNullExceptionObject(source);
  return ObjectToScriptingObject(CloneObject(*object));
}

MonoObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* source, const Vector3f* position,
                                                            const Quaternionf* rotation) {
  Object* object = ScriptingObjectToObject(source);
  if (!object) RaiseNullExceptionObject(source);
  // The name is captured before Instantiate so it can be put back on the clone.
  const std::string name = object->GetName();
  Object* clone = Instantiate(*object, *position, *rotation);
  // The placed clone keeps the source's name.
  if (clone) clone->SetName(name.c_str());
  return ObjectToScriptingObject(clone);
}

// A null or destroyed target is ignored.
void Object_DontDestroyOnLoad(MonoObject* target) {
  if (Object* object = ScriptingObjectToObject(target)) GetLevelKeepHost().DontDestroyOnLoad(*object);
}

// The hide-flag test and the persistence test come first and exclude the object outright; game
// objects then count by activeness, scriptable-object behaviours always count, other components
// count by IsActive, and anything else counts.
bool IsFoundByScripts(Object& object) {
  if ((object.GetHideFlags() & 4) != 0 || object.IsPersistent()) return false;
  if (Korvo::GameObject* gameObject = ToGameObject(&object)) return gameObject->IsActive();
  if (object.GetClassID() == ClassID(MonoBehaviour)) {
    MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
    if (script && script->GetScriptKind() == MonoScript::kScriptableObjectScript) return true;
  }
  if (Korvo::Component* component = ToComponent(&object)) return component->IsActive();
  return true;
}

MonoArray* Object_FindObjectsOfType(MonoObject* type) {
  MonoClass* klass = GetClassFromTypeObject(type);
  // An unknown type logs an error and returns null instead of an empty array.
  if (!klass) {
    ErrorString("FindAllObjectsOfType: Invalid Type");
    return nullptr;
  }
  // A negative class ID means the managed type has no native class derived from Object.
  const int classID = ManagedClassToClassID(klass);
  if (classID < 0) {
    ErrorString("FindAllObjectsOfType: The type has to be derived from KorvoEngine.Object. Type is " +
                GetClassName(klass) + ".");
    return nullptr;
  }
  std::vector<int> ids;
  Object::FindObjectIDsOfClass(classID, &ids, true);
  std::vector<MonoObject*> wrappers;
  wrappers.reserve(ids.size());
  for (int id : ids) {
    Object* object = InstanceIDToObject(id);
    // IDs whose object is gone or hidden from scripts are skipped, as are objects without a
    // wrapper.
    if (!object || !IsFoundByScripts(*object)) continue;
    MonoObject* wrapper = ObjectToScriptingObject(object);
    if (!wrapper) continue;
    // All scripts share the native MonoBehaviour class, so the managed type test narrows those to
    // the requested class; when searching for a script Enemy, a behaviour running a Player script
    // is dropped.
    if (object->GetClassID() == ClassID(MonoBehaviour) && !mono_object_isinst(wrapper, klass)) continue;
    wrappers.push_back(wrapper);
  }
  return WrappersToManagedArray(klass, wrappers);
}

// Unlike the accessors below, this does not raise when the component has no game object.
MonoObject* Component_get_gameObject(MonoObject* self) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  return ObjectToScriptingObject(component->GetGameObjectPtr());
}

// The component's game object; raises for a component that has none.
Korvo::GameObject& GameObjectOfScriptComponent(MonoObject* self) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  Korvo::GameObject* gameObject = component->GetGameObjectPtr();
  if (!gameObject) RaiseKorvoException("The component is not attached to any game object!");
  return *gameObject;
}

// Each of these getters resolves the component's game object, which raises when it has none, then
// looks up one component by class ID and returns its wrapper.
MonoObject* Component_get_transform(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(GameObjectOfScriptComponent(self), ClassID(Transform)));
}

MonoObject* Component_get_camera(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(GameObjectOfScriptComponent(self), 20));
}

MonoObject* Component_get_light(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(GameObjectOfScriptComponent(self), ClassID(Light)));
}

MonoObject* Component_get_renderer(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(GameObjectOfScriptComponent(self), ClassID(Renderer)));
}

MonoObject* Component_GetComponent(MonoObject* self, MonoObject* type) {
  return GetScriptingComponent(GameObjectOfScriptComponent(self), type);
}

// A tag that maps to an empty string raises instead of returning an empty string.
MonoString* Component_get_tag(MonoObject* self) {
  const std::string& tag = TagManager::TagToString(GameObjectOfScriptComponent(self).GetTag());
  if (tag.empty()) RaiseKorvoException("GameObject has undefined tag!");
  return CreateMonoStringOrEmpty(tag);
}

// The options argument is unused; the message goes to the game object with the method name and the
// single value.
void Component_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  Korvo::GameObject* gameObject = component->GetGameObjectPtr();
  if (!gameObject) RaiseKorvoException("The component is not attached to any game object!");
  SendScriptMessage(*gameObject, MonoStringToCpp(methodName).c_str(), value);
}

// The getter and setter both raise on a destroyed behaviour; the setter maps the managed bool onto
// SetEnabled.
mono_bool Behaviour_get_enabled(MonoObject* self) {
  Behaviour* behaviour = ScriptingObjectTo<Behaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  return behaviour->GetEnabled();
}

void Behaviour_set_enabled(MonoObject* self, mono_bool enabled) {
  Behaviour* behaviour = ScriptingObjectTo<Behaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  behaviour->SetEnabled(enabled != 0);
}

const InternalCall kObjectCalls[] = {
    {"KorvoEngine.Object::ToString", SCRIPTING_CALL(Object_ToString)},
    {"KorvoEngine.Object::get_name", SCRIPTING_CALL(Object_get_name)},
    {"KorvoEngine.Object::set_name", SCRIPTING_CALL(Object_set_name)},
    {"KorvoEngine.Object::CompareBaseObjects", SCRIPTING_CALL(Object_CompareBaseObjects)},
    {"KorvoEngine.Object::set_hideFlags", SCRIPTING_CALL(Object_set_hideFlags)},
    {"KorvoEngine.Object::Destroy", SCRIPTING_CALL(Object_Destroy)},
    {"KorvoEngine.Object::DestroyImmediate", SCRIPTING_CALL(Object_DestroyImmediate)},
    {"KorvoEngine.Object::Internal_CloneSingle", SCRIPTING_CALL(Object_Internal_CloneSingle)},
    {"KorvoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
     SCRIPTING_CALL(Object_INTERNAL_CALL_Internal_InstantiateSingle)},
    {"KorvoEngine.Object::FindObjectsOfType", SCRIPTING_CALL(Object_FindObjectsOfType)},
    {"KorvoEngine.Object::DontDestroyOnLoad", SCRIPTING_CALL(Object_DontDestroyOnLoad)},
};

// get_guiText and get_collider point at functions declared in the included GUI element and physics
// binding headers.
const InternalCall kComponentCalls[] = {
    {"KorvoEngine.Component::get_gameObject", SCRIPTING_CALL(Component_get_gameObject)},
    {"KorvoEngine.Component::SendMessage", SCRIPTING_CALL(Component_SendMessage)},
    {"KorvoEngine.Component::get_transform", SCRIPTING_CALL(Component_get_transform)},
    {"KorvoEngine.Component::get_camera", SCRIPTING_CALL(Component_get_camera)},
    {"KorvoEngine.Component::get_renderer", SCRIPTING_CALL(Component_get_renderer)},
    {"KorvoEngine.Component::get_guiText", SCRIPTING_CALL(Component_get_guiText)},
    {"KorvoEngine.Component::get_light", SCRIPTING_CALL(Component_get_light)},
    {"KorvoEngine.Component::get_collider", SCRIPTING_CALL(ComponentGetCollider)},  // PhysicsBindings.cpp
    {"KorvoEngine.Component::GetComponent", SCRIPTING_CALL(Component_GetComponent)},
    {"KorvoEngine.Component::get_tag", SCRIPTING_CALL(Component_get_tag)},
};

const InternalCall kBehaviourCalls[] = {
    {"KorvoEngine.Behaviour::get_enabled", SCRIPTING_CALL(Behaviour_get_enabled)},
    {"KorvoEngine.Behaviour::set_enabled", SCRIPTING_CALL(Behaviour_set_enabled)},
};

}  // namespace

// Object, Component and Behaviour each get their own table for registration.
InternalCallTable GetObjectBindings() { return MakeInternalCallTable(kObjectCalls); }
InternalCallTable GetComponentBindings() { return MakeInternalCallTable(kComponentCalls); }
InternalCallTable GetBehaviourBindings() { return MakeInternalCallTable(kBehaviourCalls); }
