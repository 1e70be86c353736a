/*
 * Pins the type tree each settings manager describes: root name and type, the root's own meta
 * flags, and every field as a "name type" line indented two spaces per level, in transfer order.
 * Further tests check single fields' flags by dotted path and the version numbers on the input
 * manager. They also check that an axis's key-name fields, made only during transfer, get neither
 * a byte offset nor a direct pointer. Expected layouts are built from small string helpers and
 * compared with TypeTreeLines as whole vectors, so one moved field fails the whole manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

// slot indexes the manager context's class IDs; fields is empty for managers that store nothing,
// matching their empty default images.
struct ManagerLayout {
  int slot;
  const char* className;
  uint32_t classFlags;  // the root node's own meta flags
  std::vector<std::string> fields;
};

std::vector<std::string> QualitySettingsFields() {
  // Four default level indices, then six level records of thirteen members, 88 lines in all.
  // softParticles and softVegetation come before vSyncCount here, although vSyncCount precedes
  // them in the record's aggregate order.
  std::vector<std::string> fields = {"m_DefaultStandaloneQuality SInt32", "m_DefaultWebPlayerQuality SInt32",
                                     "m_DefaultMobileQuality SInt32", "m_EditorQuality SInt32"};
  // Each level name becomes a QualitySetting node, with its members two spaces deeper.
  for (const char* level : {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}) {
    fields.push_back(std::string(level) + " QualitySetting");
    for (const char* member : {"pixelLightCount SInt32", "shadows SInt32", "shadowResolution SInt32",
                               "shadowProjection SInt32", "shadowCascades SInt32", "shadowDistance float",
                               "blendWeights SInt32", "textureQuality SInt32", "anisotropicTextures SInt32",
                               "antiAliasing SInt32", "softParticles bool", "softVegetation bool", "vSyncCount SInt32"})
      fields.push_back(std::string("  ") + member);
  }
  return fields;
}

// A PPtr is described as its file ID and path ID one level below the PPtr node; Indented pushes
// these lines deeper when the PPtr sits inside a container.
const std::vector<std::string> kReference = {"  m_FileID SInt32", "  m_PathID SInt32"};

std::vector<std::string> Indented(const std::string& indent, std::vector<std::string> lines) {
  // lines arrives by value, so the shared kReference is never changed.
  for (std::string& line : lines) line = indent + line;
  return lines;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  // Parts are appended in the order given, which must be the fields' transfer order.
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Every manager this program registers outside the core library, with the
// fields of its stored form in transfer order.
std::vector<ManagerLayout> ManagerLayouts() {
  // Containers appear as a vector or map node with an Array child holding size and one data
  // element; a map's element is a pair of first and second.
  return {
      {ManagerContext::kPlayerSettings,
       "PlayerSettings",
       2,
       {"AndroidProfiler bool",
        "defaultScreenOrientation SInt32",
        "targetDevice SInt32",
        "targetPlatform SInt32",
        "targetResolution SInt32",
        "companyName string",
        "productName string",
        "defaultScreenWidth SInt32",
        "defaultScreenHeight SInt32",
        "defaultScreenWidthWeb SInt32",
        "defaultScreenHeightWeb SInt32",
        "m_RenderingPath SInt32",
        "displayResolutionDialog SInt32",
        "allowedAutorotateToPortrait bool",
        "allowedAutorotateToPortraitUpsideDown bool",
        "allowedAutorotateToLandscapeRight bool",
        "allowedAutorotateToLandscapeLeft bool",
        "useOSAutorotation bool",
        "use32BitDisplayBuffer bool",
        "defaultIsFullScreen bool",
        "useAlphaInDashboard bool",
        "runInBackground bool",
        "captureSingleScreen bool",
        "Override IPod Music bool",
        "usePlayerLog bool",
        "xboxSkinOnGPU bool",
        "m_SupportedAspectRatios AspectRatios",
        "  4:3 bool",
        "  5:4 bool",
        "  16:10 bool",
        "  16:9 bool",
        "  Others bool"}},
      {ManagerContext::kInputManager,
       "InputManager",
       0,
       {"m_Axes vector", "  Array Array", "    size SInt32", "    data InputAxis", "      m_Name string",
        "      descriptiveName string", "      descriptiveNegativeName string", "      negativeButton string",
        "      positiveButton string", "      altNegativeButton string", "      altPositiveButton string",
        "      gravity float", "      dead float", "      sensitivity float", "      snap bool", "      invert bool",
        "      type SInt32", "      axis SInt32", "      joyNum SInt32"}},
      {ManagerContext::kAudioManager,
       "AudioManager",
       0,
       {"m_Volume float", "m_SpeedOfSound float", "Doppler Factor float", "Default Speaker Mode SInt32",
        "Rolloff Scale float", "m_DSPBufferSize int"}},
      {ManagerContext::kScriptMapper, "ScriptMapper", 0,
       Concat({{"m_Shaders NameToObjectMap", "  m_ObjectToName map", "    Array Array", "      size SInt32",
                "      data pair", "        first PPtr<Shader>"},
               Indented("        ", kReference),
               {"        second string"}})},
      {ManagerContext::kMonoManager, "MonoManager", 2,
       Concat({{"m_Scripts vector", "  Array Array", "    size SInt32", "    data PPtr<MonoScript>"},
               Indented("    ", kReference),
               {"m_AssemblyNames vector", "  Array Array", "    size SInt32", "    data string"}})},
      {ManagerContext::kRenderManager, "RenderManager", 0, {}},
      {ManagerContext::kTimeManager,
       "TimeManager",
       0,
       {"Fixed Timestep float", "Maximum Allowed Timestep float", "m_TimeScale float"}},
      {ManagerContext::kAnimationManager, "AnimationManager", 0, {}},
      {ManagerContext::kDelayedCallManager, "DelayedCallManager", 0, {}},
      {ManagerContext::kPhysicsManager, "PhysicsManager", 0,
       Concat({{"m_Gravity Vector3f", "  x float", "  y float", "  z float", "m_DefaultMaterial PPtr<PhysicMaterial>"},
               kReference,
               {"m_BounceThreshold float", "m_SleepVelocity float", "m_SleepAngularVelocity float",
                "m_MaxAngularVelocity float", "m_MinPenetrationForPenalty float", "m_SolverIterationCount int",
                "m_RaycastsHitTriggers bool", "m_LayerCollisionMatrix vector", "  Array Array", "    size SInt32",
                "    data UInt32"}})},
      {ManagerContext::kBuildSettings,
       "BuildSettings",
       2,
       {"levels vector", "  Array Array", "    size SInt32", "    data string", "hasRenderTexture bool",
        "hasShadows bool", "enableDynamicBatching bool", "isDebugBuild bool", "m_Version string"}},
      {ManagerContext::kQualitySettings, "QualitySettings", 3, QualitySettingsFields()},
      {ManagerContext::kNetworkManager, "NetworkManager", 0,
       Concat({{"m_DebugLevel int", "m_Sendrate float", "m_AssetToPrefab map", "  Array Array", "    size SInt32",
                "    data pair", "      first GUID", "        data[0] UInt32", "        data[1] UInt32",
                "        data[2] UInt32", "        data[3] UInt32", "      second PPtr<GameObject>"},
               Indented("      ", kReference)})},
      {ManagerContext::kMasterServerInterface, "MasterServerInterface", 0, {}},
      {ManagerContext::kScene, "Scene", 0,
       Concat({{"m_PVSData vector", "  Array Array", "    size SInt32", "    data UInt8", "m_PVSObjectsArray vector",
                "  Array Array", "    size SInt32", "    data PPtr<Renderer>"},
               Indented("    ", kReference)})},
      {ManagerContext::kRenderSettings, "RenderSettings", 0,
       Concat(
           {{"m_Fog bool", "m_FogColor ColorRGBA", "  r float", "  g float", "  b float", "  a float", "m_FogMode int",
             "m_FogDensity float", "m_LinearFogStart float", "m_LinearFogEnd float", "m_AmbientLight ColorRGBA",
             "  r float", "  g float", "  b float", "  a float", "m_SkyboxMaterial PPtr<Material>"},
            kReference,
            {"m_HaloStrength float", "m_FlareStrength float", "m_HaloTexture PPtr<Texture2D>"},
            kReference,
            {"m_SpotCookie PPtr<Texture2D>"},
            kReference})},
      {ManagerContext::kHaloManager, "HaloManager", 0, {}},
      {ManagerContext::kLightmapSettings, "LightmapSettings", 0,
       Concat({{"m_Lightmaps vector", "  Array Array", "    size SInt32", "    data LightmapData",
                "      m_Lightmap PPtr<Texture2D>"},
               Indented("      ", kReference),
               {"      m_IndirectLightmap PPtr<Texture2D>"},
               Indented("      ", kReference),
               {"m_LightmapsMode int", "m_UseDualLightmapsInForward bool"}})},
  };
}

TEST(ManagerTypeTreeTests, EveryManagerDescribesTheFieldsOfItsStoredForm) {
  EnsureSettingsClassesRegistered();
  // Confirms the slot holds the named class, then checks a fresh manager made from that class ID.
  for (const ManagerLayout& layout : ManagerLayouts()) {
    // Names the failing manager, since every layout shares the same assertions.
    SCOPED_TRACE(layout.className);
    const int classID = GetManagerContext().m_ManagerClassIDs[layout.slot];
    ASSERT_EQ(Object::StringToClassID(layout.className), classID);
    Object* manager = CreateManagerForTest(classID);
    ASSERT_NE(nullptr, manager);
    TypeTree tree;
    GenerateTypeTree(*manager, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ(layout.className, tree.m_Type);
    // OwnMetaFlags leaves out the alignment bits, so these values do not depend on padding.
    EXPECT_EQ(layout.classFlags, OwnMetaFlags(tree));
    // An extra, missing or reordered field fails, and gtest prints both listings.
    EXPECT_EQ(layout.fields, TypeTreeLines(tree));
    DestroySingleObject(manager);
  }
}

// Meta flags that the fields carry of their own (besides the alignment bits).
TEST(ManagerTypeTreeTests, FieldsCarryTheirMetaFlags) {
  struct FlagCase {
    int classID;
    const char* path;
    uint32_t flags;
  };
  // Paths are dotted from the root's children. Each flagged field is paired with an unflagged
  // neighbour of the same manager, such as m_Volume and m_SpeedOfSound, so a flag spreading to
  // every field would fail.
  const FlagCase cases[] = {
      {ClassID(InputManager), "m_Axes", 0x800},
      {ClassID(InputManager), "m_Axes.Array.data.sensitivity", 0x800},
      {ClassID(TimeManager), "Fixed Timestep", 0x800},
      {ClassID(TimeManager), "m_TimeScale", 0x800},
      {ClassID(AudioManager), "m_Volume", 0x800},
      {ClassID(AudioManager), "m_SpeedOfSound", 0},
      {ClassID(PhysicsManager), "m_Gravity", 0x800 | kMetaCompactValue},
      {ClassID(PhysicsManager), "m_DefaultMaterial", 0x800},
      {ClassID(PhysicsManager), "m_SolverIterationCount", 0},
      {ClassID(PhysicsManager), "m_LayerCollisionMatrix", 0x1},
      {ClassID(MonoManager), "m_Scripts", 0x2},
      {ClassID(MonoManager), "m_AssemblyNames", 0x2},
      {ClassID(NetworkManager), "m_AssetToPrefab", 0x1},
      {ClassID(NetworkManager), "m_Sendrate", 0},
      {ClassID(RenderSettings), "m_Fog", 0x800},
      {ClassID(RenderSettings), "m_SkyboxMaterial", 0x800},
      {ClassID(RenderSettings), "m_HaloStrength", 0},
      {ClassID(RenderSettings), "m_SpotCookie", 0},
      {ClassID(BuildSettings), "levels", 0},
      {ClassID(PlayerSettings), "runInBackground", 0},
  };
  EnsureSettingsClassesRegistered();
  for (const FlagCase& c : cases) {
    // A fresh manager per case, destroyed before the next, so no tree or object is shared between
    // cases.
    Object* manager = CreateManagerForTest(c.classID);
    ASSERT_NE(nullptr, manager);
    TypeTree tree;
    GenerateTypeTree(*manager, &tree);
    // A null node means the path is gone; the assertion stops the case before it is dereferenced.
    const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
    ASSERT_NE(nullptr, node) << c.path;
    EXPECT_EQ(c.flags, OwnMetaFlags(*node)) << manager->GetClassName() << " " << c.path;
    DestroySingleObject(manager);
  }
}

TEST(ManagerTypeTreeTests, InputAxesAreVersionThreeRecords) {
  Object* manager = CreateManagerForTest(ClassID(InputManager));
  ASSERT_NE(nullptr, manager);
  TypeTree tree;
  GenerateTypeTree(*manager, &tree);
  // Axis element records are version 3, while the manager root stays at version 1.
  EXPECT_EQ(3, FindTypeTreeNodeByPath(tree, "m_Axes.Array.data")->m_Version);
  EXPECT_EQ(1, tree.m_Version);
  DestroySingleObject(manager);
}

// The key names are made up in the transfer's own frame: described, but never
// pointed into, also when an axis is described on its own (not as an element).
TEST(ManagerTypeTreeTests, AxisKeyNamesGetNoOffsetAndNoDirectPointer) {
  InputAxis axis("Horizontal");
  TypeTree tree;
  // Describes one axis directly, outside any manager, giving the transfer the axis's own address
  // and size.
  TypeTreeTransfer transfer(tree, 0, &axis, sizeof(axis));
  // The root is opened as "Base" with the axis's type string, filled by the axis's own Transfer,
  // then closed.
  transfer.BeginTransfer("Base", InputAxis::GetTypeString(), &axis, 0);
  axis.Transfer(transfer);
  transfer.EndTransfer();
  for (const char* path : {"negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton",
                           "positiveButton.Array", "positiveButton.Array.data"}) {
    const TypeTree* node = FindTypeTreeNodeByPath(tree, path);
    ASSERT_NE(nullptr, node) << path;
    // The four button names and the Array and data nodes under positiveButton all have offset -1.
    EXPECT_EQ(-1, node->m_ByteOffset) << path;
    EXPECT_EQ(nullptr, node->m_DirectPtr) << path;
  }
  const TypeTree* name = FindTypeTreeNodeByPath(tree, "m_Name");
  ASSERT_NE(nullptr, name);
  // m_Name, a real member, points straight at the axis's field, so direct pointers are filled
  // where a field exists.
  EXPECT_EQ(static_cast<const void*>(&axis.m_Name), name->m_DirectPtr);
}

}  // namespace
