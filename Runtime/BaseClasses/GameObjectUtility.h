#pragma once
// The user-level operations on the scene model: adding components with their
// required components, creating game objects, deciding whether a component may
// be removed, destroying components, hierarchies and other objects, finding
// game objects by tag, broadcasting to every game object and describing an
// object as text. Refusals are reported (or written to the caller's error
// text) and leave the scene as it was, except for required components that an
// add already created. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

class Behaviour;
class MessageIdentifier;
class MonoScript;
struct MessageData;
struct MonoClass;

// Adds a component of classID (a script component with its script) after its
// required components. Returns null on refusal, with the reason in *error
// when error is given (otherwise silently); required components added before
// a failure stay.
Korvo::Component* AddComponent(Korvo::GameObject& gameObject, int classID, MonoScript* script = nullptr,
                               std::string* error = nullptr);
// The same by class or script name ("KorvoEngine." may prefix a class name).
Korvo::Component* AddComponentByName(Korvo::GameObject& gameObject, const char* name, std::string* error = nullptr);
// AddComponentByName for each name up to the terminating null; each failure is
// reported and the next name is tried.
void AddComponentsByNames(Korvo::GameObject& gameObject, const char* firstName, ...) __attribute__((sentinel));
// A new, initialised and active game object with the named components (the
// name list ends with null). The caller owns it until it is destroyed.
Korvo::GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...)
    __attribute__((sentinel));
// Reset, name, PostLoad (kPostLoadCreated) and activation of a new game object.
void InitializeNewGameObject(Korvo::GameObject& gameObject, const char* name);
// Creates the component and adds it without any check; null (with a reason
// in *error) when the class cannot be produced.
Korvo::Component* CreateAndAddComponent(Korvo::GameObject& gameObject, int classID, MonoScript* script = nullptr,
                                        std::string* error = nullptr);
void ResetComponentToDefaults(Korvo::Component& component);
// Makes CreateAndAddComponent the object model's way to add the Transform
// that a loaded game object lacks. Engine start-up calls it
// (CompleteClassRegistration, InitializeEngine).
void InstallCreateAndAddComponentHook();
// True when R is not abstract; otherwise false with a message naming the
// concrete classes that would satisfy it.
bool CheckRequiredClassIsConcrete(Korvo::GameObject& gameObject, int requiredClassID, std::string* error);

// Whether the component may leave its game object; on false *error (when
// given) says why, except for a component that is in no game object.
bool CanRemoveComponent(Korvo::Component& component, std::string* error);
// The script's name and " (Script)" for a script component, else the class name.
std::string GetComponentDisplayName(Korvo::Component& component);

// Destroys a component (after the removal check unless skipped), a game
// object with its hierarchy, or any other object. Refused, with a report,
// while immediate destruction is disabled and for objects whose destruction
// has already begun.
void DestroyObjectImmediate(Object* object, bool skipRemovalCheck = false);
// Deactivates the whole hierarchy top-down, unlinks the root from its
// father and destroys it bottom-up (children before their game object).
void DestroyGameObjectHierarchy(Korvo::GameObject& gameObject);
// Deletes the game object and its components that are in memory at once,
// without messages or detaching, under the object mutex.
void DeleteGameObjectAndComponents(Korvo::GameObject* gameObject);
// The callback through which delayed destruction ends, in the delayed-call
// manager's shape (object, user data): DestroyObjectImmediate (object, false).
void DelayedDestroyCallback(Object* object, void* userData);

// The first active game object with the tag, in tagged-list order, or null.
Korvo::GameObject* FindGameObjectWithTag(uint16_t tag);
// Appends every such game object, in list order.
void FindGameObjectsWithTag(uint16_t tag, std::vector<Korvo::GameObject*>& gameObjects);
// The enabled camera (class id 20) of the first game object tagged
// "MainCamera" that has one, or null.
Behaviour* FindMainCamera();
// Sends the message to every game object active when the broadcast starts,
// in ascending instance id; those destroyed or deactivated by an earlier
// receiver are skipped.
void BroadcastMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);

// For class ids other than 114 QueryComponentByClassID; for 114 the first
// script component whose script class is the script's class or derives from
// it (null without a script or class).
Korvo::Component* QueryComponentOfScriptClass(Korvo::GameObject& gameObject, int classID, MonoScript* script);
// Whether the component's managed class (a script component's script class,
// otherwise the class standing for its engine class) is klass or derives
// from it.
bool IsComponentOfScriptType(Korvo::Component& component, MonoClass* klass);
// "null", or "name (type)" with the script's full class name for a script
// component and "KorvoEngine." + the class name otherwise.
std::string ObjectToString(Object* object);
