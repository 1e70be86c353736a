// Internal calls of the managed immediate-mode GUI: KorvoEngine.GUI (the
// drawing state), GUIUtility (the GUI manager's state, the copy buffer, the
// built-in skin), IDList (the native control-id lists), GUISettings and the
// player's do-nothing Gizmos.
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIState.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Sizes gBuiltinSkins below, whose slots start at 0 until a skin is found.
constexpr int kBuiltinSkinCount = 3;
// The built-in skins by instance id; only entry 0 is ever filled.
int gBuiltinSkins[kBuiltinSkinCount] = {0, 0, 0};

// GUI

mono_bool GUI_get_usePageScrollbars() { return true; }
// Registered so the managed call binds; it does nothing.
void GUI_InternalRepaintEditorWindow() {}

// Reads the GUI manager's depth field, or 0 when there is no manager.
int GUI_get_depth() {
  GUIManager* manager = GetGUIManager();
  return manager ? manager->m_Depth : 0;
}

void GUI_set_depth(int depth) {
  // Without a GUI manager the value is dropped, so get_depth then answers 0.
  if (GUIManager* manager = GetGUIManager()) manager->m_Depth = depth;
}

// Any nonzero managed value enables the GUI.
void GUI_Internal_SetEnabled(mono_bool enabled) { SetGUIEnabled(enabled != 0); }

void GUI_INTERNAL_CALL_Internal_UpdateColors(const ColorRGBA* color, const ColorRGBA* background,
                                             const ColorRGBA* content) {
  // The three colours are copied out of the caller's storage and set together.
  SetGUIColors(*color, *background, *content);
}

MonoObject* GUI_get_blitMaterial() { return ObjectToScriptingObject(GetGUIBlitMaterial()); }
// blendMaterial is served by the GUI clip material, not a separate blend material.
MonoObject* GUI_get_blendMaterial() { return ObjectToScriptingObject(GetGUIClipMaterial()); }
void GUI_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }

// GUIUtility

void GUIUtility_Internal_ExitGUI() {}

mono_bool GUIUtility_get_textFieldInput() {
  InputManager* input = GetInputManager();
  // False when there is no input manager.
  return input && input->GetTextFieldInput();
}

void GUIUtility_set_textFieldInput(mono_bool value) {
  // Dropped when there is no input manager.
  if (InputManager* input = GetInputManager()) input->SetTextFieldInput(value != 0);
}

void GUIUtility_SetKeyboardScriptInstanceID(int instanceID) {
  // Stored on the GUI manager, which answers CurrentScriptHasKeyboardFocus below; dropped without
  // a manager.
  if (GUIManager* manager = GetGUIManager()) manager->m_KeyboardScriptInstanceID = instanceID;
}

mono_bool GUIUtility_CurrentScriptHasKeyboardFocus() {
  GUIManager* manager = GetGUIManager();
  // False without a GUI manager.
  return manager && manager->CurrentScriptHasKeyboardFocus();
}

// Marks keyboard control as taken whatever the argument says.
void GUIUtility_SetHasKeyboardControl(mono_bool) {
  if (GUIManager* manager = GetGUIManager()) manager->m_HasKeyboardControl = true;
}

int GUIUtility_GetKeyboardDirection() {
  GUIManager* manager = GetGUIManager();
  // The direction is a plain int stored by SetKeyboardDirection and read back unchanged; 0 without
  // a manager.
  return manager ? manager->m_KeyboardDirection : 0;
}

void GUIUtility_SetKeyboardDirection(int direction) {
  if (GUIManager* manager = GetGUIManager()) manager->m_KeyboardDirection = direction;
}

void GUIUtility_SetMouseUsed(mono_bool used) {
  // Setting goes through the manager's SetMouseUsed, while GetMouseUsed below reads m_MouseUsed
  // directly.
  if (GUIManager* manager = GetGUIManager()) manager->SetMouseUsed(used != 0);
}

mono_bool GUIUtility_GetMouseUsed() {
  GUIManager* manager = GetGUIManager();
  return manager && manager->m_MouseUsed;
}

void GUIUtility_SetDidGUIWindowsEatLastEvent(mono_bool ate) {
  // Any nonzero value records that the GUI windows ate the last event.
  if (GUIManager* manager = GetGUIManager()) manager->m_WindowsAteLastEvent = ate != 0;
}

MonoObject* GUIUtility_GetInGameWindowsIDList() {
  // The windows' id list lives on the managed side behind a GC handle; handle 0 means none was
  // made and null is returned.
  const uint32_t handle = GetGUIState().windowIDs.managedHandle;
  return handle ? mono_gchandle_get_target(handle) : nullptr;
}

MonoString* GUIUtility_get_systemCopyBuffer() { return CreateMonoStringOrEmpty(GetSystemCopyBuffer()); }

// A null managed string is passed as an empty std::string instead of being converted.
void GUIUtility_set_systemCopyBuffer(MonoString* text) { SetSystemCopyBuffer(text ? MonoStringToCpp(text) : std::string()); }

// Only skin 0 exists; any other index (a script may pass one) has no skin.
MonoObject* GUIUtility_Internal_LoadSkin(int index, MonoObject*) {
  // Index 1 or 2 returns null at once, without loading anything.
  if (index != 0) return nullptr;
  // The skin is loaded on the first call and again whenever the cached id no longer resolves to an
  // object; a failed load stores 0, so the next call tries again.
  if (!InstanceIDToObject(gBuiltinSkins[0])) {
    Object* skin = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin");
    gBuiltinSkins[0] = skin ? skin->GetInstanceID() : 0;
  }
  Object* skin = InstanceIDToObject(gBuiltinSkins[0]);
  // The loaded resource must derive from MonoBehaviour before the cast; otherwise no skin is
  // returned.
  if (!skin || !skin->IsDerivedFrom(ClassID(MonoBehaviour))) return nullptr;
  // The skin's managed instance is returned, not a wrapper of the native behaviour.
  return static_cast<MonoBehaviour*>(skin)->GetInstance();
}

// IDList: the first argument is the calling script's native list, cleared
// once the script is destroyed.

void IDList_ResetIdx(ControlIDList* list) {
  // Each IDList call raises with its own message naming the call when the list is null, before
  // touching it.
  if (!list) RaiseNullReferenceException("ResetIDx accessing GUI state from destroyed monobehaviour");
  list->ResetIdx();
}

void IDList_Internal_SkipToControlID(ControlIDList* list, int id) {
  if (!list) RaiseNullReferenceException("SkipToControlID accessing GUI state from destroyed monobehaviour");
  list->SkipToControlID(id);
}

int IDList_CalculateNextFromHintList(ControlIDList* list, int hint) {
  if (!list) RaiseNullReferenceException("CalculateNextFromHintList accessing GUI state from destroyed monobehaviour");
  return list->CalculateNextFromHintList(hint);
}

// GUISettings

float GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

// Gizmos: editor drawing, nothing in the player.

void Gizmos_INTERNAL_set_color(const ColorRGBA*) {}
void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}

// Stringizes the managed name and prefixes GUI_: GUI_CALL(get_depth) becomes
// {"KorvoEngine.GUI::get_depth", SCRIPTING_CALL(GUI_get_depth)}.
#define GUI_CALL(name) {"KorvoEngine.GUI::" #name, SCRIPTING_CALL(GUI_##name)}
const InternalCall kGUICalls[] = {
    GUI_CALL(get_usePageScrollbars),
    GUI_CALL(InternalRepaintEditorWindow),
    GUI_CALL(get_depth),
    GUI_CALL(set_depth),
    GUI_CALL(Internal_SetEnabled),
    GUI_CALL(INTERNAL_CALL_Internal_UpdateColors),
    GUI_CALL(get_blitMaterial),
    GUI_CALL(get_blendMaterial),
    GUI_CALL(InitializeGUIClipTexture),
};
#undef GUI_CALL

// Same pattern with the GUIUtility_ prefix and class name.
#define GUIUTILITY_CALL(name) {"KorvoEngine.GUIUtility::" #name, SCRIPTING_CALL(GUIUtility_##name)}
const InternalCall kGUIUtilityCalls[] = {
    GUIUTILITY_CALL(Internal_ExitGUI),
    GUIUTILITY_CALL(get_textFieldInput),
    GUIUTILITY_CALL(set_textFieldInput),
    GUIUTILITY_CALL(SetKeyboardScriptInstanceID),
    GUIUTILITY_CALL(CurrentScriptHasKeyboardFocus),
    GUIUTILITY_CALL(SetHasKeyboardControl),
    GUIUTILITY_CALL(GetKeyboardDirection),
    GUIUTILITY_CALL(SetKeyboardDirection),
    GUIUTILITY_CALL(SetMouseUsed),
    GUIUTILITY_CALL(GetMouseUsed),
    GUIUTILITY_CALL(SetDidGUIWindowsEatLastEvent),
    GUIUTILITY_CALL(GetInGameWindowsIDList),
    GUIUTILITY_CALL(get_systemCopyBuffer),
    GUIUTILITY_CALL(set_systemCopyBuffer),
    GUIUTILITY_CALL(Internal_LoadSkin),
};
#undef GUIUTILITY_CALL

// IDList, GUISettings and Gizmos are listed by hand with full names.
const InternalCall kIDListCalls[] = {
    {"KorvoEngine.IDList::ResetIdx", SCRIPTING_CALL(IDList_ResetIdx)},
    {"KorvoEngine.IDList::Internal_SkipToControlID", SCRIPTING_CALL(IDList_Internal_SkipToControlID)},
    {"KorvoEngine.IDList::CalculateNextFromHintList", SCRIPTING_CALL(IDList_CalculateNextFromHintList)},
};

const InternalCall kGUISettingsCalls[] = {
    {"KorvoEngine.GUISettings::Internal_GetCursorFlashSpeed", SCRIPTING_CALL(GUISettings_Internal_GetCursorFlashSpeed)},
};

// The Gizmos entries bind to the empty functions above, so script calls to them return without
// drawing.
const InternalCall kGizmosCalls[] = {
    {"KorvoEngine.Gizmos::INTERNAL_set_color", SCRIPTING_CALL(Gizmos_INTERNAL_set_color)},
    {"KorvoEngine.Gizmos::INTERNAL_CALL_DrawLine", SCRIPTING_CALL(Gizmos_INTERNAL_CALL_DrawLine)},
    {"KorvoEngine.Gizmos::INTERNAL_CALL_DrawWireCube", SCRIPTING_CALL(Gizmos_INTERNAL_CALL_DrawWireCube)},
};

}  // namespace

// Each managed class gets its own getter and table, built from the arrays above.
InternalCallTable GetGUIBindings() { return MakeInternalCallTable(kGUICalls); }
InternalCallTable GetGUIUtilityBindings() { return MakeInternalCallTable(kGUIUtilityCalls); }
InternalCallTable GetIDListBindings() { return MakeInternalCallTable(kIDListCalls); }
InternalCallTable GetGUISettingsBindings() { return MakeInternalCallTable(kGUISettingsCalls); }
InternalCallTable GetGizmosBindings() { return MakeInternalCallTable(kGizmosCalls); }
