/*
 * Builds and searches the table of built-in engine assets, and implements the resource manager's
 * path lookup. InitializeBuiltinResources walks the fixed row table, turning each class name into
 * a class id and each local identifier into an instance id within the default resources file. Each
 * row is inserted into a vector kept sorted by name, then class id. GetResource binary-searches
 * that vector and dereferences the row's persistent pointer, checking the loaded object's class.
 * The single BuiltinResourceManager is a function-local static shared by the static
 * ResourceManager forwarders and the per-class wrappers at the end.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)


namespace {

// A row of the constant table, before its class name is turned into an id and its instance id is
// looked up.
struct BuiltinRow {
  int localIdentifier;
  const char* name;
  const char* className;
};

// The class names used by many rows, written once; rows with other classes spell the name inline.
const char kShader[] = "Shader";
const char kTexture2D[] = "Texture2D";
const char kMaterial[] = "Material";
const char kMesh[] = "Mesh";

// The built-in table, in registration order.
const BuiltinRow kBuiltinRows[] = {
    // Surface shaders.
    {6, "Normal-VertexLit.shader", kShader}, {1, "Normal-DiffuseFast.shader", kShader},
    {7, "Normal-Diffuse.shader", kShader}, {2, "Normal-Bumped.shader", kShader},
    {3, "Normal-Glossy.shader", kShader}, {4, "Normal-BumpSpec.shader", kShader},
    {5, "Normal-DiffuseDetail.shader", kShader}, {14, "Illumin-VertexLit.shader", kShader},
    {10, "Illumin-Diffuse.shader", kShader}, {11, "Illumin-Bumped.shader", kShader},
    {12, "Illumin-Glossy.shader", kShader}, {13, "Illumin-BumpSpec.shader", kShader},
    {24, "Reflect-VertexLit.shader", kShader}, {25, "Reflect-BumpNolight.shader", kShader},
    {20, "Reflect-Diffuse.shader", kShader}, {21, "Reflect-Bumped.shader", kShader},
    {26, "Reflect-BumpVertexLit.shader", kShader}, {22, "Reflect-Glossy.shader", kShader},
    {23, "Reflect-BumpSpec.shader", kShader}, {34, "Alpha-VertexLit.shader", kShader},
    {30, "Alpha-Diffuse.shader", kShader}, {31, "Alpha-Bumped.shader", kShader},
    {32, "Alpha-Glossy.shader", kShader}, {33, "Alpha-BumpSpec.shader", kShader},
    {50, "AlphaTest-VertexLit.shader", kShader}, {51, "AlphaTest-Diffuse.shader", kShader},
    {52, "AlphaTest-Bumped.shader", kShader}, {53, "AlphaTest-Glossy.shader", kShader},
    {54, "AlphaTest-BumpSpec.shader", kShader}, {8, "Normal-Parallax.shader", kShader},
    {9, "Normal-ParallaxSpec.shader", kShader}, {15, "Illumin-Parallax.shader", kShader},
    {16, "Illumin-ParallaxSpec.shader", kShader}, {27, "Reflect-Parallax.shader", kShader},
    {28, "Reflect-ParallaxSpec.shader", kShader}, {35, "Alpha-Parallax.shader", kShader},
    {36, "Alpha-ParallaxSpec.shader", kShader},
    // Internal shaders.
    {60, "Shadow-ScreenBlur.shader", kShader}, {61, "Camera-DepthTexture.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader}, {63, "Internal-PrePassLighting.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader}, {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader}, {100, "Decal.shader", kShader}, {101, "Flare.shader", kShader},
    {102, "Internal-Flare.shader", kShader}, {103, "skybox cubed.shader", kShader},
    {104, "skybox.shader", kShader}, {105, "Internal-Halo.shader", kShader},
    // Particle shaders.
    {200, "Particle Add.shader", kShader}, {201, "Particle AddMultiply.shader", kShader},
    {202, "Particle AddSmooth.shader", kShader}, {203, "Particle Alpha Blend.shader", kShader},
    {205, "Particle Multiply.shader", kShader}, {206, "Particle MultiplyDouble.shader", kShader},
    {207, "Particle Premultiply Blend.shader", kShader}, {208, "Particle VertexLit Blended.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    // GUI shaders.
    {9000, "Internal-GUITextureClip.shader", kShader}, {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader}, {9003, "Internal-GUITextureBlit.shader", kShader},
    // Default font.
    {10100, "Arial.ttf", kMaterial}, {10101, "Font.shader", kShader}, {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", kTexture2D},
    // Scripts ask for the font material by this name too.
    {10100, "Font.mat", kMaterial},
    // Primitive meshes.
    {10202, "Cube.fbx", kMesh}, {10206, "New-Cylinder.fbx", kMesh}, {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh}, {10209, "New-Plane.fbx", kMesh}, {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh}, {10204, "Plane.fbx", kMesh}, {10205, "Capsule.fbx", kMesh},
    // Defaults.
    {10300, "Default-Particle.psd", kTexture2D}, {10301, "Default-Particle.mat", kMaterial},
    {10302, "Default-Diffuse.mat", kMaterial},
    {10401, "EscToExit_back.png", kTexture2D}, {10402, "EscToExit_text.png", kTexture2D},
    // Default GUI skin.
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"}, {11001, "GameSkin/box.png", kTexture2D},
    {11002, "GameSkin/button active.png", kTexture2D}, {11003, "GameSkin/button hover.png", kTexture2D},
    {11004, "GameSkin/button on hover.png", kTexture2D}, {11005, "GameSkin/button on.png", kTexture2D},
    {11006, "GameSkin/button.png", kTexture2D}, {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", kTexture2D}, {11009, "GameSkin/horizontalslider.png", kTexture2D},
    {11010, "GameSkin/slider thumb active.png", kTexture2D}, {11011, "GameSkin/slider thumb.png", kTexture2D},
    {11012, "GameSkin/slidert humb hover.png", kTexture2D}, {11013, "GameSkin/toggle active.png", kTexture2D},
    {11014, "GameSkin/toggle hover.png", kTexture2D}, {11015, "GameSkin/toggle on hover.png", kTexture2D},
    {11016, "GameSkin/toggle on.png", kTexture2D}, {11017, "GameSkin/toggle on active.png", kTexture2D},
    {11018, "GameSkin/toggle.png", kTexture2D}, {11019, "GameSkin/vertical scrollbar thumb.png", kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", kTexture2D}, {11021, "GameSkin/verticalslider.png", kTexture2D},
    {11022, "GameSkin/window on.png", kTexture2D}, {11023, "GameSkin/window.png", kTexture2D},
    {11024, "GameSkin/textfield.png", kTexture2D}, {11025, "GameSkin/textfield on.png", kTexture2D},
    {11026, "GameSkin/textfield hover.png", kTexture2D},
    // Scripts.
    {12000, "Terrain", "MonoScript"}, {12001, "GUISkin", "MonoScript"},
};

// Orders by name first, then class id, so the rows for one file name, such as the three for
// "Arial.ttf", sit next to each other in class id order.
bool ResourceLess(const BuiltinResource& a, const BuiltinResource& b) {
  const int byName = std::strcmp(a.name, b.name);
  if (byName != 0) return byName < 0;
  return a.classID < b.classID;
}

}  // namespace

// Created on first use and shared by every caller; it is not an Object and lives until process
// exit.
BuiltinResourceManager& GetBuiltinResourceManager() {
  static BuiltinResourceManager manager;
  return manager;
}

void BuiltinResourceManager::InitializeBuiltinResources() {
  m_ResourcePath = "Library/korvo default resources";
  m_Available = true;
  // Rows are registered in table order; duplicate names with different classes stay distinct
  // because the sort key includes the class id.
  for (const BuiltinRow& row : kBuiltinRows) RegisterBuiltinResource(row.localIdentifier, row.name, row.className);
}

// Only the name pointer is stored, so the caller's text must outlive the table.
void BuiltinResourceManager::RegisterBuiltinResource(int localIdentifier, const char* name, const char* className) {
  BuiltinResource resource;
  resource.name = name;
  resource.classID = Object::StringToClassID(className);
  resource.localIdentifier = localIdentifier;
  PersistentManager* persistent = GetPersistentManager();
  // Without a persistent manager, the row keeps instance id 0.
  resource.instanceID = persistent ? persistent->GetInstanceIDFromPathAndPathID(m_ResourcePath, localIdentifier) : 0;
  // Kept sorted as rows arrive, so that rows registered after the table was
  // built are found too; for the table itself this is the sorted order.
  m_Entries.insert(std::upper_bound(m_Entries.begin(), m_Entries.end(), resource, &ResourceLess), resource);
}

// While the table is unavailable, every other name returns null without a message.
Object* BuiltinResourceManager::GetResource(int classID, const std::string& name) {
  // The halo and GUI texture shaders are asked for before the table exists.
  if (!m_Available && name != "Internal-Halo.shader" && name != "Internal-GUITexture.shader") return nullptr;
  BuiltinResource key;
  key.name = name.c_str();
  key.classID = classID;
  std::vector<BuiltinResource>::const_iterator found =
      std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &ResourceLess);
  if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, key.name) != 0)
    return nullptr;
  // Dereferencing loads the object from the resource file on first use; a missing object or one of
  // an unrelated class is reported as an error and yields null.
  Object* object = PPtr<Object>(found->instanceID).Deref();
  if (object && object->IsDerivedFrom(classID)) return object;
  ReportLogMessageString("The resource " + name + " could not be loaded from the resource file!", 0,
                         "Runtime/Misc/ResourceManager", __LINE__, kError);
  return nullptr;
}

// After this, lookups return null until InitializeBuiltinResources runs again.
void BuiltinResourceManager::Clear() {
  m_Entries.clear();
  m_ResourcePath.clear();
  m_Available = false;
}

// The query is lower-cased before the search, so callers may pass any case; an empty range (first
// equals second) means no entry.
ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const {
  return m_Container.equal_range(ToLower(path));
}

// The slot's object is cast without a type check, so that slot must hold a ResourceManager.
ResourceManager* GetResourceManager() {
  return static_cast<ResourceManager*>(GetManagerFromContext(ManagerContext::kResourceManager));
}


// Each wrapper passes a fixed class id; a row matches only when its class name converted by
// StringToClassID equals that id, and the object must derive from it.
Object* GetBuiltinShader(const std::string& name) { return ResourceManager::GetResource(48, name); }
Object* GetBuiltinTexture2D(const std::string& name) { return ResourceManager::GetResource(28, name); }
Object* GetBuiltinMaterial(const std::string& name) { return ResourceManager::GetResource(21, name); }
Object* GetBuiltinMesh(const std::string& name) { return ResourceManager::GetResource(43, name); }
Object* GetBuiltinFont(const std::string& name) { return ResourceManager::GetResource(128, name); }
Object* GetBuiltinMonoScript(const std::string& name) { return ResourceManager::GetResource(115, name); }
