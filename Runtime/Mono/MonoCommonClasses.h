#pragma once
// The managed classes and methods native code needs by identity, looked up
// by name once after the assemblies are loaded (PopulateCommonClasses) and
// read-only afterwards. Every user tests its handle: a missing optional class
// never matches, a missing method is not called.
struct MonoClass;
struct MonoMethod;

struct CommonMonoTypes {
  MonoClass* monoBehaviour = nullptr;
  MonoClass* component = nullptr;
  MonoClass* scriptableObject = nullptr;
  MonoClass* vector2 = nullptr;
  MonoClass* vector3 = nullptr;
  MonoClass* vector4 = nullptr;
  MonoClass* rect = nullptr;
  MonoClass* quaternion = nullptr;
  MonoClass* matrix4x4 = nullptr;
  MonoClass* resolution = nullptr;
  MonoClass* particle = nullptr;
  MonoClass* color = nullptr;
  MonoClass* color32 = nullptr;
  MonoClass* raycastHit = nullptr;
  MonoClass* animationState = nullptr;
  MonoClass* collider = nullptr;
  MonoClass* camera = nullptr;
  MonoClass* renderTexture = nullptr;
  MonoClass* layerMask = nullptr;
  MonoClass* serializeField = nullptr;
  MonoClass* enumClass = nullptr;
  MonoClass* iEnumerator = nullptr;
  MonoClass* systemUInt16 = nullptr;
  MonoClass* systemUInt32 = nullptr;
  MonoClass* systemInt16 = nullptr;
  MonoClass* systemInt32 = nullptr;
  MonoClass* systemByte = nullptr;
  MonoClass* systemString = nullptr;
  MonoClass* systemSingle = nullptr;
  MonoClass* systemDouble = nullptr;
  MonoClass* waitForSeconds = nullptr;
  MonoClass* waitForFixedUpdate = nullptr;
  MonoClass* waitForEndOfFrame = nullptr;
  MonoClass* www = nullptr;
  MonoClass* iPhoneKeyboard = nullptr;
  MonoClass* mesh = nullptr;
  MonoClass* coroutine = nullptr;
  MonoClass* collision = nullptr;
  MonoClass* contactPoint = nullptr;
  MonoClass* controllerColliderHit = nullptr;
  MonoClass* event = nullptr;
  MonoClass* object = nullptr;
  MonoClass* hideInInspector = nullptr;
  MonoClass* serializePrivateVariables = nullptr;
  MonoClass* rpc = nullptr;
  MonoClass* hostData = nullptr;
  MonoClass* bitStream = nullptr;
  MonoClass* networkPlayer = nullptr;
  MonoClass* networkViewID = nullptr;
  MonoClass* networkMessageInfo = nullptr;
  MonoClass* guiStyle = nullptr;
  MonoClass* animationCurve = nullptr;
  MonoClass* keyframe = nullptr;
  MonoClass* boneWeight = nullptr;
  MonoMethod* invokeMember = nullptr;
  MonoMethod* invokeStatic = nullptr;
  MonoMethod* getRequiredComponents = nullptr;
  MonoMethod* checkIsEditorScript = nullptr;
  MonoMethod* extractStackTrace = nullptr;
  MonoMethod* extractStringFromException = nullptr;
  MonoMethod* postprocessStacktrace = nullptr;
  MonoMethod* beginGUI = nullptr;
  MonoMethod* endGUI = nullptr;
  MonoMethod* beginTabControlSearch = nullptr;
  MonoMethod* endTabControlSearch = nullptr;
  MonoMethod* getKeyboardControl = nullptr;
  MonoMethod* setKeyboardControl = nullptr;
  MonoMethod* beginWindows = nullptr;
  MonoMethod* endWindows = nullptr;
  MonoMethod* cullAllTerrains = nullptr;
  MonoMethod* cullAllTerrainsShadowCaster = nullptr;
  MonoMethod* callLogCallback = nullptr;
  MonoClass* detailPrototype = nullptr;
  MonoClass* treePrototype = nullptr;
  MonoClass* treeInstance = nullptr;
  MonoClass* splatPrototype = nullptr;
  MonoClass* animationEvent = nullptr;
  MonoClass* assetBundleRequest = nullptr;
  MonoClass* assetBundleCreateRequest = nullptr;
  MonoClass* asyncOperation = nullptr;
  MonoClass* cacheIndex = nullptr;
  MonoClass* cachedFile = nullptr;
  MonoClass* idList = nullptr;
  MonoClass* guiEvent = nullptr;
  MonoClass* proceduralPropertyDescription = nullptr;
};

class MonoManager;
// Fills the manager's block (then tells the managed stack-trace formatter the
// project folder); missing required entries are reported.
void PopulateCommonClasses(MonoManager& manager);
