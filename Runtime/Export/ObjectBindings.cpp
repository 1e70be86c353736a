// Internal calls of KorvoEngine.Object, KorvoEngine.Component and
// KorvoEngine.Behaviour.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// "%s (%s)" with the name and the type name; "null" for a destroyed object.
MonoString* Object_ToString(MonoObject* self) {
  Object* object = ScriptingObjectToObject(self);
  if (!object) return CreateMonoStringOrEmpty("null");
  std::string type;
  if (object->GetClassID() == ClassID(MonoBehaviour))
    type = static_cast<MonoBehaviour*>(object)->GetQualifiedClassName();
  else
    type = "KorvoEngine." + object->GetClassName();
  return CreateMonoStringOrEmpty(std::string(object->GetName()) + " (" + type + ")");
}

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

mono_bool Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs) { return CompareScriptingObjects(lhs, rhs); }

MonoObject* Component_get_gameObject(MonoObject* self) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  return ObjectToScriptingObject(component->GetGameObjectPtr());
}

void Component_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  Korvo::GameObject* gameObject = component->GetGameObjectPtr();
  if (!gameObject) RaiseKorvoException("The component is not attached to any game object!");
  SendScriptMessage(*gameObject, MonoStringToCpp(methodName).c_str(), value);
}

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
    {"KorvoEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString)},
    {"KorvoEngine.Object::get_name", reinterpret_cast<const void*>(&Object_get_name)},
    {"KorvoEngine.Object::set_name", reinterpret_cast<const void*>(&Object_set_name)},
    {"KorvoEngine.Object::CompareBaseObjects", reinterpret_cast<const void*>(&Object_CompareBaseObjects)},
};

const InternalCall kComponentCalls[] = {
    {"KorvoEngine.Component::get_gameObject", reinterpret_cast<const void*>(&Component_get_gameObject)},
    {"KorvoEngine.Component::SendMessage", reinterpret_cast<const void*>(&Component_SendMessage)},
};

const InternalCall kBehaviourCalls[] = {
    {"KorvoEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_get_enabled)},
    {"KorvoEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
};

}  // namespace

InternalCallTable GetObjectBindings() { return MakeInternalCallTable(kObjectCalls); }
InternalCallTable GetComponentBindings() { return MakeInternalCallTable(kComponentCalls); }
InternalCallTable GetBehaviourBindings() { return MakeInternalCallTable(kBehaviourCalls); }
