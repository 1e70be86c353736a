#pragma once
// Installed by: Runtime/Mono/MonoManager.cpp (SetScriptingEngineImage, when the assemblies load; taken back when they go).
// What the helpers need of the loaded engine API, handed in by the scripting
// host when it loads the assemblies (MonoManager) and taken back when they
// go: the engine API's image and its block of common classes. The helpers
// never look the host up; before the hand-over, after it is taken back and
// when the engine API failed to load, the image is null and every common
// class and method is null. Handed in on the main thread; read-only between
// hand-overs.
//
// The common classes and methods are those native code needs by identity,
// looked up by name once after the assemblies are loaded
// (PopulateCommonClasses) and read-only afterwards. Every user tests its
// handle: a missing optional class never matches, a missing method is not
// called.
struct MonoImage;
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

// The block stays owned by the caller and must outlive the hand-over (until
// the next call); null for either argument hands in nothing of it.
void SetScriptingEngineImage(MonoImage* engineImage, const CommonMonoTypes* commonClasses);
// The engine API's image; null when none is handed in.
MonoImage* GetScriptingEngineImage();
// The handed-in block, else a block of nulls; never null.
const CommonMonoTypes& GetCommonScriptingClasses();
