// Internal calls of the screen elements: GUIText's text and material, and
// the members of GameObject, Component and Graphics that reach them (their
// classes' tables list them, GUIElementBindings.h).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/GUIElementBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace {

// Raises the managed null exception when self does not resolve to a native game object.
Korvo::GameObject& SelfGameObject(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return *gameObject;
}

// Looks up the component of the given class ID on self's game object and returns it wrapped for
// managed code. A self that is not a game object raises the null exception first.
MonoObject* ComponentOf(MonoObject* self, int classID) {
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), classID));
}

// Same guard as SelfGameObject, for GUIText wrappers.
GUIText& SelfGUIText(MonoObject* self) {
  GUIText* text = ScriptingObjectTo<GUIText>(self);
  if (!text) RaiseNullExceptionObject(self);
  return *text;
}

void GUIText_set_text(MonoObject* self, MonoString* value) { SelfGUIText(self).SetText(MonoStringToCpp(value)); }

// The text's own copy of its material; the built-in font material when it
// has none, and null when that is missing too.
MonoObject* GUIText_get_material(MonoObject* self) {
  GUIText& text = SelfGUIText(self);
  Material* material = text.GetMaterial();
  if (!material) {
    Object* builtin = GetBuiltinMaterial("Font.mat");
    // The built-in asset is used only if it derives from Material; any other object leaves
    // material null, and the method then returns null.
    material = builtin && builtin->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(builtin) : nullptr;
  }
  if (!material) return nullptr;
  // Asks for an instance of the material owned by this text.
  Material* instance = Material::GetInstantiated(material, &text, true);
  // When a separate instance comes back, the text adopts it, so later GetMaterial calls on this
  // text return that instance.
  if (instance && instance != material) text.SetMaterial(instance);
  return ObjectToScriptingObject(instance);
}

const InternalCall kGUITextCalls[] = {
    {"KorvoEngine.GUIText::set_text", SCRIPTING_CALL(GUIText_set_text)},
    {"KorvoEngine.GUIText::get_material", SCRIPTING_CALL(GUIText_get_material)},
};

}  // namespace

MonoObject* GameObject_get_guiText(MonoObject* self) { return ComponentOf(self, ClassID(GUIText)); }
MonoObject* GameObject_get_guiTexture(MonoObject* self) { return ComponentOf(self, ClassID(GUITexture)); }
MonoObject* GameObject_get_guiElement(MonoObject* self) { return ComponentOf(self, ClassID(GUIElement)); }

// Two failures are kept apart here: a null or dead component raises the null exception, while a
// live component with no game object raises an engine exception carrying a message.
MonoObject* Component_get_guiText(MonoObject* self) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  Korvo::GameObject* gameObject = component->GetGameObjectPtr();
  if (!gameObject) RaiseKorvoException("The component is not attached to any game object!");
  return ObjectToScriptingObject(QueryComponentByClassID(*gameObject, ClassID(GUIText)));
}

// The rectangles, borders and color are passed through unchanged; only the texture and material
// wrappers are converted to native objects.
void Graphics_DrawTexture(const DrawTextureArguments* arguments) {
  DrawGUITexture(arguments->screenRect, ScriptingObjectTo<Texture>(arguments->texture), arguments->sourceRect,
                 arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                 arguments->color, ScriptingObjectTo<Material>(arguments->material));
}

InternalCallTable GetGUITextBindings() { return MakeInternalCallTable(kGUITextCalls); }
