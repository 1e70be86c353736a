#pragma once
// Game objects and components made on behalf of scripts.
struct MonoClass;
struct MonoObject;
struct MonoString;
namespace Korvo {
class GameObject;
}

// A new game object named after the managed string ("New Game Object" for
// null) with a Transform. The caller owns it until it is destroyed.
Korvo::GameObject* CreateGameObjectFromScript(MonoString* name);
// Adds a component by managed type (an engine class, or a script class,
// whose script asset is made when the player data has none). The
// component's wrapper; null for a type that names nothing (silently) and
// after a refused add (reported with the game object as context).
MonoObject* AddComponentWithType(Korvo::GameObject& gameObject, MonoObject* type);
// The same by class or script name.
MonoObject* AddComponentWithName(Korvo::GameObject& gameObject, const char* name);
// The game object's component of the managed type: for an engine class the
// first component deriving from it, for a script class the first script
// component whose class is it or derives from it. Null for a null type and
// when nothing matches.
MonoObject* GetScriptingComponent(Korvo::GameObject& gameObject, MonoObject* type);
// A class of the engine API itself, not a script deriving from one.
bool IsNativeEngineClass(MonoClass* klass);
