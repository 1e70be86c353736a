/*
 * Fills the manager's CommonMonoTypes block from three name tables: engine classes looked up
 * through the manager, System classes taken straight from the core library, and static methods of
 * engine classes. Each table entry holds a pointer to the member it fills, so one loop per table
 * writes every field. Optional entries go to lookups that allow a miss. After the methods are
 * stored, the managed stack-trace helper is told the project folder.
 */
#include "Runtime/Mono/MonoCommonClasses.h"

#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/File.h"

namespace {

// Decides the lookup for an entry: kOptional passes true to FindCommonClass and sends methods to
// FindEngineMethodOptional, while kRequired passes false or uses FindCommonMethod.
enum Need { kRequired, kOptional };

struct ClassEntry {
  // Pointer to the CommonMonoTypes member this entry fills, written through common.*slot.
  MonoClass* CommonMonoTypes::*slot;
  // Class name without namespace; engine entries are resolved by FindCommonClass, and System
  // entries in namespace System of the core library.
  const char* name;
  Need need;
};

struct MethodEntry {
  // Member that receives the found method.
  MonoMethod* CommonMonoTypes::*slot;
  // Engine class owning the static method, followed by the method's exact name.
  const char* className;
  const char* methodName;
  Need need;
};

// KorvoEngine classes of the engine API image.
const ClassEntry kEngineClasses[] = {
    {&CommonMonoTypes::component, "Component", kRequired},
    {&CommonMonoTypes::scriptableObject, "ScriptableObject", kRequired},
    {&CommonMonoTypes::vector2, "Vector2", kRequired},
    {&CommonMonoTypes::vector3, "Vector3", kRequired},
    {&CommonMonoTypes::vector4, "Vector4", kRequired},
    {&CommonMonoTypes::rect, "Rect", kRequired},
    {&CommonMonoTypes::quaternion, "Quaternion", kRequired},
    {&CommonMonoTypes::matrix4x4, "Matrix4x4", kRequired},
    {&CommonMonoTypes::resolution, "Resolution", kRequired},
    {&CommonMonoTypes::particle, "Particle", kRequired},
    {&CommonMonoTypes::color, "Color", kRequired},
    {&CommonMonoTypes::color32, "Color32", kRequired},
    {&CommonMonoTypes::raycastHit, "RaycastHit", kOptional},
    {&CommonMonoTypes::animationState, "AnimationState", kOptional},
    {&CommonMonoTypes::collider, "Collider", kOptional},
    {&CommonMonoTypes::camera, "Camera", kRequired},
    {&CommonMonoTypes::renderTexture, "RenderTexture", kRequired},
    {&CommonMonoTypes::layerMask, "LayerMask", kRequired},
    {&CommonMonoTypes::serializeField, "SerializeField", kRequired},
    {&CommonMonoTypes::waitForSeconds, "WaitForSeconds", kRequired},
    {&CommonMonoTypes::waitForFixedUpdate, "WaitForFixedUpdate", kRequired},
    {&CommonMonoTypes::waitForEndOfFrame, "WaitForEndOfFrame", kRequired},
    {&CommonMonoTypes::www, "WWW", kOptional},
    {&CommonMonoTypes::iPhoneKeyboard, "iPhoneKeyboard", kRequired},
    {&CommonMonoTypes::mesh, "Mesh", kOptional},
    {&CommonMonoTypes::coroutine, "Coroutine", kRequired},
    {&CommonMonoTypes::collision, "Collision", kOptional},
    {&CommonMonoTypes::contactPoint, "ContactPoint", kOptional},
    {&CommonMonoTypes::controllerColliderHit, "ControllerColliderHit", kOptional},
    {&CommonMonoTypes::event, "Event", kRequired},
    {&CommonMonoTypes::object, "Object", kRequired},
    {&CommonMonoTypes::hideInInspector, "HideInInspector", kRequired},
    {&CommonMonoTypes::serializePrivateVariables, "SerializePrivateVariables", kRequired},
    {&CommonMonoTypes::rpc, "RPC", kOptional},
    {&CommonMonoTypes::hostData, "HostData", kOptional},
    {&CommonMonoTypes::bitStream, "BitStream", kOptional},
    {&CommonMonoTypes::networkPlayer, "NetworkPlayer", kOptional},
    {&CommonMonoTypes::networkViewID, "NetworkViewID", kOptional},
    {&CommonMonoTypes::networkMessageInfo, "NetworkMessageInfo", kOptional},
    {&CommonMonoTypes::guiStyle, "GUIStyle", kRequired},
    {&CommonMonoTypes::animationCurve, "AnimationCurve", kRequired},
    {&CommonMonoTypes::keyframe, "Keyframe", kRequired},
    {&CommonMonoTypes::boneWeight, "BoneWeight", kRequired},
    {&CommonMonoTypes::detailPrototype, "DetailPrototype", kOptional},
    {&CommonMonoTypes::treePrototype, "TreePrototype", kOptional},
    {&CommonMonoTypes::treeInstance, "TreeInstance", kOptional},
    {&CommonMonoTypes::splatPrototype, "SplatPrototype", kOptional},
    {&CommonMonoTypes::animationEvent, "AnimationEvent", kRequired},
    {&CommonMonoTypes::assetBundleRequest, "AssetBundleRequest", kRequired},
    {&CommonMonoTypes::assetBundleCreateRequest, "AssetBundleCreateRequest", kRequired},
    {&CommonMonoTypes::asyncOperation, "AsyncOperation", kRequired},
    {&CommonMonoTypes::cacheIndex, "CacheIndex", kRequired},
    {&CommonMonoTypes::cachedFile, "CachedFile", kOptional},
    {&CommonMonoTypes::idList, "IDList", kRequired},
    {&CommonMonoTypes::guiEvent, "Event", kRequired},
    {&CommonMonoTypes::proceduralPropertyDescription, "ProceduralPropertyDescription", kOptional},
};

// Core-library classes of namespace System.
const ClassEntry kSystemClasses[] = {
    {&CommonMonoTypes::systemUInt16, "UInt16", kRequired}, {&CommonMonoTypes::systemUInt32, "UInt32", kRequired},
    {&CommonMonoTypes::systemInt16, "Int16", kRequired},   {&CommonMonoTypes::systemInt32, "Int32", kRequired},
    {&CommonMonoTypes::systemByte, "Byte", kRequired},     {&CommonMonoTypes::systemString, "String", kRequired},
    {&CommonMonoTypes::systemSingle, "Single", kRequired}, {&CommonMonoTypes::systemDouble, "Double", kRequired},
};

// Methods that other native code reads from the block: InvokeMember and InvokeStatic back the
// reflection path of CallScriptMethod, and the StackTraceUtility entries are what exception
// logging uses to extract and postprocess traces.
const MethodEntry kMethods[] = {
    {&CommonMonoTypes::invokeMember, "SetupCoroutine", "InvokeMember", kRequired},
    {&CommonMonoTypes::invokeStatic, "SetupCoroutine", "InvokeStatic", kRequired},
    {&CommonMonoTypes::getRequiredComponents, "AttributeHelperEngine", "GetRequiredComponents", kRequired},
    {&CommonMonoTypes::checkIsEditorScript, "AttributeHelperEngine", "CheckIsEditorScript", kRequired},
    {&CommonMonoTypes::extractStackTrace, "StackTraceUtility", "ExtractStackTrace", kRequired},
    {&CommonMonoTypes::extractStringFromException, "StackTraceUtility", "ExtractStringFromExceptionInternal",
     kRequired},
    {&CommonMonoTypes::postprocessStacktrace, "StackTraceUtility", "PostprocessStacktrace", kRequired},
    {&CommonMonoTypes::beginGUI, "GUIUtility", "BeginGUI", kOptional},
    {&CommonMonoTypes::endGUI, "GUIUtility", "EndGUI", kOptional},
    {&CommonMonoTypes::beginTabControlSearch, "GUIUtility", "BeginTabControlSearch", kOptional},
    {&CommonMonoTypes::endTabControlSearch, "GUIUtility", "EndTabControlSearch", kOptional},
    {&CommonMonoTypes::getKeyboardControl, "GUIUtility", "Internal_GetKeyboardControl", kRequired},
    {&CommonMonoTypes::setKeyboardControl, "GUIUtility", "Internal_SetKeyboardControl", kRequired},
    {&CommonMonoTypes::beginWindows, "GUI", "BeginWindows", kOptional},
    {&CommonMonoTypes::endWindows, "GUI", "EndWindows", kOptional},
    {&CommonMonoTypes::cullAllTerrains, "Terrain", "CullAllTerrains", kOptional},
    {&CommonMonoTypes::cullAllTerrainsShadowCaster, "Terrain", "CullAllTerrainsShadowCaster", kOptional},
    {&CommonMonoTypes::callLogCallback, "Application", "CallLogCallback", kRequired},
};

}  // namespace

void PopulateCommonClasses(MonoManager& manager) {
  CommonMonoTypes& common = manager.GetCommonClassesForUpdate();
  // MonoBehaviour comes from the class registry by class id, not by name.
  common.monoBehaviour = manager.GetClassForClassID(ClassID(MonoBehaviour));
  for (const ClassEntry& entry : kEngineClasses)
    common.*entry.slot = manager.FindCommonClass(entry.name, entry.need == kOptional);
  common.enumClass = mono_get_enum_class();
  // Looked up in System.Collections of the core library. ReturnsEnumerator compares return types
  // against it, so a null here makes that check always false.
  common.iEnumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
  for (const ClassEntry& entry : kSystemClasses)
    common.*entry.slot = mono_class_from_name(mono_get_corlib(), "System", entry.name);
  for (const MethodEntry& entry : kMethods) {
    common.*entry.slot = entry.need == kOptional ? manager.FindEngineMethodOptional(entry.className, entry.methodName)
                                                 : manager.FindCommonMethod(entry.className, entry.methodName);
  }
  // Runs only after the method table is filled, because CallStaticMonoMethod logs a thrown
  // exception through LogMonoException, which reads extractStringFromException and
  // postprocessStacktrace from this block. The helper is optional, so its absence skips the call.
  if (MonoMethod* setProjectFolder = manager.FindEngineMethodOptional("StackTraceUtility", "SetProjectFolder")) {
    const std::string& base = GetBaseFolder();
    // A trailing slash is added to a non-empty folder, e.g. /work/game becomes /work/game/, and an
    // empty one stays empty.
    void* arguments[1] = {CreateMonoStringOrEmpty(base.empty() ? base : base + "/")};
    CallStaticMonoMethod(setProjectFolder, arguments);
  }
}
