// Internal calls of KorvoEngine.GameObject: search by name, path and tag,
// components by type and name, activity, layer and tag, and the script
// messages sent across, up and down the hierarchy.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Export/GUIElementBindings.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Filters/PrimitiveCreation.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Raises the managed null exception when self does not resolve to a native game object.
Korvo::GameObject& SelfGameObject(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return *gameObject;
}

// Null when the ID names no object, or an object that is not a game object.
Korvo::GameObject* GameObjectWithID(int instanceID) {
  return dynamic_korvo_cast<Korvo::GameObject>(InstanceIDToObject(instanceID));
}

// The tag number of a defined tag name; raises for any other name. The text
// lives in an inner scope so that nothing with a destructor is alive when
// the exception leaves.
int ScriptingStringToTag(MonoString* name) {
  // A fixed buffer, so that no heap object outlives the scope. snprintf truncates an overlong name
  // and always terminates the message.
  char message[5120];
  int tag = -1;
  {
    const std::string text = MonoStringToCpp(name);
    // A negative result means the name is not a defined tag.
    tag = TagManager::StringToTag(text);
    if (tag < 0) std::snprintf(message, sizeof(message), "Tag: %s is not defined!", text.c_str());
  }
  // Raised only after the inner scope has closed and the string has been destroyed.
  if (tag < 0) RaiseKorvoException("%s", message);
  return tag;
}

// Every component of the managed type in component order: for an engine
// class those deriving from it (none for a class the engine does not know),
// for a script class the script components of it or a subclass. Null for a
// null type.
MonoArray* GetScriptingComponents(Korvo::GameObject& gameObject, MonoObject* type, MonoClass* elementClass) {
  MonoClass* klass = GetClassFromTypeObject(type);
  // A null type, or one without a class, yields a null array rather than an empty one.
  if (!klass) return nullptr;
  std::vector<Korvo::Component*> found;
  // Engine classes are matched by class ID. MonoBehaviour itself is sent to the script branch, so
  // asking for MonoBehaviour returns the script components that IsComponentOfScriptType accepts.
  if (IsNativeEngineClass(klass) && ManagedClassToClassID(klass) != ClassID(MonoBehaviour)) {
    // The ID comes from the managed class's name. An unknown name gives a negative ID, the loop
    // never runs, and the array comes back empty.
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    for (int i = 0; classID >= 0 && i < gameObject.GetComponentCount(); ++i) {
      if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID)) continue;
      // An empty component slot is skipped rather than added as null.
      if (Korvo::Component* component = gameObject.GetComponentAtIndex(i)) found.push_back(component);
    }
  } else {
    for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
      if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour))) continue;
      Korvo::Component* component = gameObject.GetComponentAtIndex(i);
      if (component && IsComponentOfScriptType(*component, klass)) found.push_back(component);
    }
  }
  // elementClass sets the array's element type. GetComponents passes the Component class, so its
  // result is typed Component[]; the CorrectReturnType variant passes null, so the requested class
  // is used.
  return ObjectsToManagedArray(elementClass ? elementClass : klass, found);
}

// An engine component class by name, else the first script component whose
// instance is of the script class of that name.
MonoObject* GetScriptingComponentByName(Korvo::GameObject& gameObject, const std::string& name) {
  // Engine names win: a name that maps to a class derived from Component never reaches the script
  // search, even when the game object has no such component.
  const int classID = Object::StringToClassID(name);
  if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
    return ObjectToScriptingObject(QueryComponentByClassID(gameObject, classID));
  MonoManager* manager = GetMonoManager();
  // With no manager, no script or no class, the result is null.
  MonoScript* script = manager ? manager->FindScriptByClassName(name) : nullptr;
  MonoClass* klass = script ? script->GetClass() : nullptr;
  if (!klass) return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour))) continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
    MonoObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
    // mono_object_isinst also accepts subclasses, so a script derived from the named class can be
    // the one returned.
    if (instance && mono_object_isinst(instance, klass)) return instance;
  }
  return nullptr;
}

// The game object's children as instance ids, so that receivers may change
// the hierarchy while a message travels.
std::vector<int> ChildGameObjectIDs(Korvo::GameObject& gameObject) {
  // All child IDs are collected before any message goes out. Children without a game object are
  // left out.
  std::vector<int> ids;
  Transform* transform = gameObject.QueryComponent<Transform>();
  for (int i = 0; transform && i < transform->GetChildrenCount(); ++i) {
    Transform* child = transform->GetChild(i);
    if (child && child->GetGameObjectPtr()) ids.push_back(child->GetGameObjectPtr()->GetInstanceID());
  }
  return ids;
}

int ParentGameObjectID(Korvo::GameObject& gameObject) {
  Transform* transform = gameObject.QueryComponent<Transform>();
  Transform* parent = transform ? transform->GetParent() : nullptr;
  Korvo::GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
  // Returns 0 when there is no transform, no parent or no parent game object; SendUpwards stops on
  // 0.
  return parentObject ? parentObject->GetInstanceID() : 0;
}

// Each step looks its game object up again: a receiver may have destroyed it.
void SendUpwards(int instanceID, const char* methodName, MonoObject* value) {
  // Example: for child, parent and root, three messages are sent, and the root's parent ID of 0
  // ends the loop.
  while (instanceID != 0) {
    Korvo::GameObject* gameObject = GameObjectWithID(instanceID);
    if (!gameObject) return;
    SendScriptMessage(*gameObject, methodName, value);
    // The sender is looked up again because the receiver may have destroyed it.
    gameObject = GameObjectWithID(instanceID);
    if (!gameObject) return;
    instanceID = ParentGameObjectID(*gameObject);
  }
}

// Depth first, in preorder: this object, then each child's subtree in child order. Children are
// listed after the send, so children the receiver adds are reached, and children it destroys fail
// the lookup and are skipped. Recursion depth follows hierarchy depth.
void Broadcast(int instanceID, const char* methodName, MonoObject* value) {
  Korvo::GameObject* gameObject = GameObjectWithID(instanceID);
  if (!gameObject) return;
  SendScriptMessage(*gameObject, methodName, value);
  gameObject = GameObjectWithID(instanceID);
  if (!gameObject) return;
  for (int child : ChildGameObjectIDs(*gameObject)) Broadcast(child, methodName, value);
}

MonoObject* GameObject_Find(MonoString* name) {
  const std::string path = MonoStringToCpp(name);
  // An empty name returns null without any search. A hit yields the game object that owns the
  // found transform.
  Transform* found = path.empty() ? nullptr : FindGameObjectByPath(path.c_str());
  return found ? ObjectToScriptingObject(found->GetGameObjectPtr()) : nullptr;
}

MonoObject* GameObject_FindGameObjectWithTag(MonoString* tag) {
  // An undefined tag raises before any search. Defined tags are narrowed to 16 bits.
  return ObjectToScriptingObject(FindGameObjectWithTag(static_cast<uint16_t>(ScriptingStringToTag(tag))));
}

MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tag) {
  const int number = ScriptingStringToTag(tag);
  // One vector for the whole run: repeated searches allocate only the array.
  static std::vector<Korvo::GameObject*> found;
  // Cleared on every call so that results from earlier searches never reach the new array.
  found.clear();
  FindGameObjectsWithTag(static_cast<uint16_t>(number), found);
  // The array is typed with the published GameObject class.
  return ObjectsToManagedArray(GetPublishedClassForClassID(ClassID(GameObject)), found);
}

// 0 sphere, 1 capsule, 2 cylinder, 3 cube, 4 plane; null for other types.
MonoObject* GameObject_CreatePrimitive(int type) { return ObjectToScriptingObject(CreatePrimitive(type)); }

// Binds the new native object to the managed wrapper that is already being constructed. If
// creation fails or self is null, nothing is bound.
void GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name) {
  Korvo::GameObject* gameObject = CreateGameObjectFromScript(name);
  if (gameObject && self) BindScriptingWrapper(self, gameObject);
}

// The temporary std::string lives until the full expression ends, so c_str stays valid for the
// whole AddComponentWithName call.
MonoObject* GameObject_AddComponent(MonoObject* self, MonoString* className) {
  Korvo::GameObject& gameObject = SelfGameObject(self);
  return AddComponentWithName(gameObject, MonoStringToCpp(className).c_str());
}

MonoObject* GameObject_Internal_AddComponentWithType(MonoObject* self, MonoObject* type) {
  return AddComponentWithType(SelfGameObject(self), type);
}

MonoObject* GameObject_GetComponent(MonoObject* self, MonoObject* type) {
  return GetScriptingComponent(SelfGameObject(self), type);
}

MonoArray* GameObject_GetComponents(MonoObject* self, MonoObject* type) {
  Korvo::GameObject& gameObject = SelfGameObject(self);
  MonoClass* componentClass = GetPublishedClassForClassID(ClassID(Component));
  // Null when the Component class is not published.
  return componentClass ? GetScriptingComponents(gameObject, type, componentClass) : nullptr;
}

MonoArray* GameObject_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type) {
  return GetScriptingComponents(SelfGameObject(self), type, nullptr);
}

MonoObject* GameObject_GetComponentByName(MonoObject* self, MonoString* name) {
  Korvo::GameObject& gameObject = SelfGameObject(self);
  return GetScriptingComponentByName(gameObject, MonoStringToCpp(name));
}

// The options argument is ignored here and in the two calls below.
void GameObject_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/) {
  Korvo::GameObject& gameObject = SelfGameObject(self);
  SendScriptMessage(gameObject, MonoStringToCpp(methodName).c_str(), value);
}

void GameObject_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/) {
  // Only the instance ID is passed on, so the walk can detect a sender that has been destroyed.
  const int instanceID = SelfGameObject(self).GetInstanceID();
  SendUpwards(instanceID, MonoStringToCpp(methodName).c_str(), value);
}

void GameObject_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/) {
  const int instanceID = SelfGameObject(self).GetInstanceID();
  Broadcast(instanceID, MonoStringToCpp(methodName).c_str(), value);
}

mono_bool GameObject_get_active(MonoObject* self) { return SelfGameObject(self).GetActiveFlag(); }

void GameObject_set_active(MonoObject* self, mono_bool active) {
  // True activates; false deactivates in the normal deactivation mode.
  Korvo::GameObject& gameObject = SelfGameObject(self);
  if (active)
    gameObject.Activate();
  else
    gameObject.Deactivate(Korvo::Component::kNormalDeactivate);
}

int GameObject_get_layer(MonoObject* self) { return static_cast<int>(SelfGameObject(self).GetLayer()); }

// A negative layer becomes a large unsigned one, which SetLayer refuses.
void GameObject_set_layer(MonoObject* self, int layer) { SelfGameObject(self).SetLayer(static_cast<uint32_t>(layer)); }

MonoString* GameObject_get_tag(MonoObject* self) {
  const std::string& tag = TagManager::TagToString(SelfGameObject(self).GetTag());
  // A tag number with no name raises instead of returning an empty string.
  if (tag.empty()) RaiseKorvoException("GameObject has undefined tag!");
  return CreateMonoStringOrEmpty(tag);
}

void GameObject_set_tag(MonoObject* self, MonoString* tag) {
  // The tag is checked before self, so an undefined tag raises even when self is null.
  const int number = ScriptingStringToTag(tag);
  SelfGameObject(self).SetTag(static_cast<uint16_t>(number));
}

mono_bool GameObject_CompareTag(MonoObject* self, MonoString* tag) {
  const int number = ScriptingStringToTag(tag);
  // Compares tag numbers, not names, once the name has been validated.
  return SelfGameObject(self).GetTag() == number;
}

mono_bool GameObject_get_isStatic(MonoObject* self) {
  // Still raises for a null self, then always reports false.
  SelfGameObject(self);
  return false;
}

// Checks self and discards the value.
void GameObject_set_isStatic(MonoObject* self, mono_bool /*isStatic*/) { SelfGameObject(self); }

void GameObject_StopAnimation(MonoObject* self) {
  // Only logs an error; no animation is touched.
  SelfGameObject(self);
  ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

MonoObject* GameObject_get_transform(MonoObject* self) {
  // Returns null when the game object has no component of that class.
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(Transform)));
}

MonoObject* GameObject_get_camera(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(Camera)));
}

MonoObject* GameObject_get_light(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(Light)));
}

MonoObject* GameObject_get_renderer(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(Renderer)));
}

MonoObject* GameObject_get_particleEmitter(MonoObject* self) {
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(ParticleEmitter)));
}

// The physics getters come from PhysicsBindings.cpp. The GUI getters are defined in
// GUIElementBindings.cpp.
const InternalCall kGameObjectCalls[] = {
    {"KorvoEngine.GameObject::Find", SCRIPTING_CALL(GameObject_Find)},
    {"KorvoEngine.GameObject::FindGameObjectWithTag", SCRIPTING_CALL(GameObject_FindGameObjectWithTag)},
    {"KorvoEngine.GameObject::FindGameObjectsWithTag",
     SCRIPTING_CALL(GameObject_FindGameObjectsWithTag)},
    {"KorvoEngine.GameObject::Internal_CreateGameObject",
     SCRIPTING_CALL(GameObject_Internal_CreateGameObject)},
    {"KorvoEngine.GameObject::AddComponent", SCRIPTING_CALL(GameObject_AddComponent)},
    {"KorvoEngine.GameObject::Internal_AddComponentWithType",
     SCRIPTING_CALL(GameObject_Internal_AddComponentWithType)},
    {"KorvoEngine.GameObject::GetComponent", SCRIPTING_CALL(GameObject_GetComponent)},
    {"KorvoEngine.GameObject::GetComponents", SCRIPTING_CALL(GameObject_GetComponents)},
    {"KorvoEngine.GameObject::GetComponentsWithCorrectReturnType",
     SCRIPTING_CALL(GameObject_GetComponentsWithCorrectReturnType)},
    {"KorvoEngine.GameObject::GetComponentByName", SCRIPTING_CALL(GameObject_GetComponentByName)},
    {"KorvoEngine.GameObject::SendMessage", SCRIPTING_CALL(GameObject_SendMessage)},
    {"KorvoEngine.GameObject::SendMessageUpwards", SCRIPTING_CALL(GameObject_SendMessageUpwards)},
    {"KorvoEngine.GameObject::BroadcastMessage", SCRIPTING_CALL(GameObject_BroadcastMessage)},
    {"KorvoEngine.GameObject::get_active", SCRIPTING_CALL(GameObject_get_active)},
    {"KorvoEngine.GameObject::set_active", SCRIPTING_CALL(GameObject_set_active)},
    {"KorvoEngine.GameObject::get_layer", SCRIPTING_CALL(GameObject_get_layer)},
    {"KorvoEngine.GameObject::set_layer", SCRIPTING_CALL(GameObject_set_layer)},
    {"KorvoEngine.GameObject::get_tag", SCRIPTING_CALL(GameObject_get_tag)},
    {"KorvoEngine.GameObject::set_tag", SCRIPTING_CALL(GameObject_set_tag)},
    {"KorvoEngine.GameObject::CompareTag", SCRIPTING_CALL(GameObject_CompareTag)},
    {"KorvoEngine.GameObject::get_isStatic", SCRIPTING_CALL(GameObject_get_isStatic)},
    {"KorvoEngine.GameObject::set_isStatic", SCRIPTING_CALL(GameObject_set_isStatic)},
    {"KorvoEngine.GameObject::StopAnimation", SCRIPTING_CALL(GameObject_StopAnimation)},
    {"KorvoEngine.GameObject::get_transform", SCRIPTING_CALL(GameObject_get_transform)},
    {"KorvoEngine.GameObject::get_camera", SCRIPTING_CALL(GameObject_get_camera)},
    {"KorvoEngine.GameObject::get_renderer", SCRIPTING_CALL(GameObject_get_renderer)},
    {"KorvoEngine.GameObject::get_guiText", SCRIPTING_CALL(GameObject_get_guiText)},
    {"KorvoEngine.GameObject::get_guiTexture", SCRIPTING_CALL(GameObject_get_guiTexture)},
    {"KorvoEngine.GameObject::get_guiElement", SCRIPTING_CALL(GameObject_get_guiElement)},
    {"KorvoEngine.GameObject::get_particleEmitter", SCRIPTING_CALL(GameObject_get_particleEmitter)},
    {"KorvoEngine.GameObject::get_light", SCRIPTING_CALL(GameObject_get_light)},
    // The physics components (PhysicsBindings.cpp).
    {"KorvoEngine.GameObject::get_rigidbody", SCRIPTING_CALL(GameObjectGetRigidbody)},
    {"KorvoEngine.GameObject::get_collider", SCRIPTING_CALL(GameObjectGetCollider)},
    {"KorvoEngine.GameObject::get_constantForce", SCRIPTING_CALL(GameObjectGetConstantForce)},
    {"KorvoEngine.GameObject::get_hingeJoint", SCRIPTING_CALL(GameObjectGetHingeJoint)},
    {"KorvoEngine.GameObject::CreatePrimitive", SCRIPTING_CALL(GameObject_CreatePrimitive)},
};

}  // namespace

InternalCallTable GetGameObjectBindings() { return MakeInternalCallTable(kGameObjectCalls); }
