// The GUI layer: the one set of registered GUI elements, drawn by every
// camera that has an enabled GUILayer, filtered by each camera's culling
// mask and ordered by local z.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/MemPoolAllocator.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

// A GUI element that records each draw (registered only in these tests, id 190).
enum GUITestClassID : int { CLASS_GUIElementStandIn = 190 };

// Each RenderGUIElement call appends one (camera name, label) pair to the shared Draws list and
// stores the rectangle it was given. GetScreenRect hands back whatever the test put in screenRect.
class GUIElementStandIn : public GUIElement {
  REGISTER_DERIVED_CLASS(GUIElementStandIn, GUIElement)
 public:
  GUIElementStandIn(BaseAllocator* allocator, ObjectCreationMode mode) : GUIElement(allocator, mode) {}
  void RenderGUIElement(const Rectf& rect) override {
    // The name comes from the render manager's current camera. A draw made with no manager or no
    // current camera is still recorded, under "?".
    const Camera* camera = GetRenderManager() ? GetRenderManager()->GetCurrentCamera() : nullptr;
    Draws().push_back({camera ? camera->GetName() : std::string("?"), label});
    lastRect = rect;
  }
  // The passed rectangle is ignored, so HitTest sees exactly the rectangle a test assigned.
  Rectf GetScreenRect(const Rectf&) override { return screenRect; }
  // (camera name, element label) in drawing order.
  static std::vector<std::pair<std::string, std::string>>& Draws() {
    // There is one list for all elements and all tests. SetUp and Render clear it before use.
    static std::vector<std::pair<std::string, std::string>> draws;
    return draws;
  }
  std::string label;
  Rectf lastRect;
  // Zero size unless a test sets it.
  Rectf screenRect{0, 0, 0, 0};
};

IMPLEMENT_CLASS(GUIElementStandIn)

namespace {

// Registering the class lets AddComponent create it from CLASS_GUIElementStandIn in MakeElement.
void RegisterGUITestClasses() { RegisterClass_GUIElementStandIn(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterGUITestClasses);

// The window and framebuffer size in pixels. The hit-test rectangles and the lastRect checks use
// these units.
const int kWidth = 40, kHeight = 30;
typedef std::vector<std::pair<std::string, std::string>> DrawList;

class GUILayerTest : public ::testing::Test {
 protected:
  // The GL context must exist before the device. Both managers are made before
  // InitializeGfxDevice. The window rect sets the camera's pixel area to 40 by 30.
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    manager = static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
    settings = static_cast<RenderSettings*>(MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings));
    framebuffer.reset(new TestFramebuffer(kWidth, kHeight));
    // This captures console output only while SetUp runs, which silences device start-up.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    manager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
    GUILayer::GetRegisteredElementsForTests();  // what earlier tests left is applied
    GUIElementStandIn::Draws().clear();
  }
  // Game objects are destroyed while the device and managers still exist. The final check then
  // shows that destroying them emptied the registry.
  void TearDown() override {
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    framebuffer.reset();
    ResetTestGLState();
    RemoveTestManager(settings, ManagerContext::kRenderSettings);
    RemoveTestManager(manager, ManagerContext::kRenderManager);
    EXPECT_TRUE(GUILayer::GetRegisteredElementsForTests().empty());
  }
  // The camera is switched off and on again, so it is enabled anew with its depth and culling mask
  // already set.
  Camera* MakeCamera(const char* name, float depth, uint32_t mask, bool withLayer = true) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
    gameObjects.push_back(gameObject);
    Camera* camera = gameObject->QueryComponent<Camera>();
    camera->SetDepth(depth);
    camera->SetCullingMask(mask);
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    // A camera without a GUILayer component draws no elements.
    if (withLayer) AddComponent(*gameObject, ClassID(GUILayer));
    return camera;
  }
  // The game object's layer is tested against each camera's culling mask. The local z decides
  // drawing order.
  GUIElementStandIn* MakeElement(const char* label, float z, int layer = 0) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(label, "Transform", nullptr);
    gameObjects.push_back(gameObject);
    gameObject->SetLayer(layer);
    gameObject->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, z));
    GUIElementStandIn* element =
        static_cast<GUIElementStandIn*>(AddComponent(*gameObject, CLASS_GUIElementStandIn));
    element->label = label;
    return element;
  }
  // Returns a copy of the draws from exactly one RenderCameras call.
  DrawList Render() {
    GUIElementStandIn::Draws().clear();
    manager->RenderCameras();
    return GUIElementStandIn::Draws();
  }

  // The device host used by InitializeGfxDevice. It creates the OpenGL ES device on the test
  // context.
  struct Host : GfxDeviceHost {
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  RenderManager* manager = nullptr;
  RenderSettings* settings = nullptr;
  std::unique_ptr<TestFramebuffer> framebuffer;
  std::vector<Korvo::GameObject*> gameObjects;
};

// The cases run in order on the same element, so each one starts from the state the previous case
// left. For example, "enabled and disabled" starts disabled and ends disabled, so nothing is
// drawn.
TEST_F(GUILayerTest, RegistrationChangesCountByTheirNetResultAtTheNextRender) {
  MakeCamera("cam", 0, ~0u);
  GUIElementStandIn* element = MakeElement("e", 0);
  struct Case {
    const char* what;
    std::vector<int> steps;  // 1 enable, 0 disable, 2 register again directly
    size_t draws;
  } cases[] = {
      {"enabled", {}, 1},
      {"disabled and enabled again before the render", {0, 1}, 1},
      {"registered twice", {2}, 1},
      {"disabled", {0}, 0},
      {"enabled and disabled before the render", {1, 0}, 0},
      {"enabled again", {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int step : c.steps) {
      if (step == 2)
        GUILayer::AddElement(element->GetInstanceID());
      else
        element->SetEnabled(step == 1);
    }
    // Builds c.draws copies of the pair, which here is zero or one. Registering twice still yields
    // a single draw.
    EXPECT_EQ(Render(), DrawList(c.draws, {"cam", "e"}));
  }
  // The camera's pixel rectangle is the screen area.
  EXPECT_FLOAT_EQ(element->lastRect.width, float(kWidth));
  EXPECT_FLOAT_EQ(element->lastRect.height, float(kHeight));
  // An element whose game object goes is taken out with it.
  DestroyGameObjectHierarchy(element->GetGameObject());
  // Removed from the list so TearDown does not destroy it a second time.
  gameObjects.pop_back();
  EXPECT_EQ(Render(), DrawList());
}

// "front" has the smallest instance id yet is drawn last at z 5. The order therefore follows z,
// not creation.
TEST_F(GUILayerTest, ElementsAreDrawnInAscendingLocalZ) {
  MakeCamera("cam", 0, ~0u);
  // Made first, so its instance id is the smaller one.
  GUIElementStandIn* front = MakeElement("front", 5);
  MakeElement("back", 1);
  MakeElement("middle", 3);
  EXPECT_EQ(Render(), (DrawList{{"cam", "back"}, {"cam", "middle"}, {"cam", "front"}}));
  // Moving it to z -1 puts it ahead of z 1 and z 3 at the next render.
  front->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, -1));
  EXPECT_EQ(Render(), (DrawList{{"cam", "front"}, {"cam", "back"}, {"cam", "middle"}}));
}

// Cameras draw in depth order. "first" (bit 0) draws only "zero", and "second" (bits 0 and 8)
// draws both elements. "plain" has no layer, and "disabled" has its layer switched off, so neither
// draws anything.
TEST_F(GUILayerTest, EachCameraDrawsTheElementsOfItsOwnLayers) {
  MakeCamera("first", 0, 1u << 0);
  MakeCamera("second", 1, (1u << 0) | (1u << 8));
  Camera* plain = MakeCamera("plain", 2, ~0u, /*withLayer*/ false);
  Camera* disabledLayer = MakeCamera("disabled", 3, ~0u);
  disabledLayer->GetGameObject().QueryComponent<GUILayer>()->SetEnabled(false);
  MakeElement("zero", 0, 0);
  MakeElement("eight", 1, 8);
  EXPECT_EQ(Render(), (DrawList{{"first", "zero"}, {"second", "zero"}, {"second", "eight"}}));
  (void)plain;
}

// The mask limits the camera to layer 0. That drops "masked" even though it has the highest z and
// covers the whole screen.
TEST_F(GUILayerTest, HitTestFindsTheTopmostElementUnderThePoint) {
  Camera* camera = MakeCamera("cam", 0, ~0u);
  GUIElementStandIn* low = MakeElement("low", 1);
  GUIElementStandIn* high = MakeElement("high", 2);
  GUIElementStandIn* masked = MakeElement("masked", 3, 8);
  low->screenRect = Rectf(0, 0, 20, 20);
  high->screenRect = Rectf(10, 10, 20, 10);
  masked->screenRect = Rectf(0, 0, 40, 30);
  camera->SetCullingMask(1u << 0);
  GUILayer& layer = *camera->GetGameObject().QueryComponent<GUILayer>();
  struct Case {
    float x, y;
    GUIElement* hit;
  } cases[] = {{5, 5, low}, {15, 15, high}, {25, 12, high}, {30, 20, nullptr}, {20, 5, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(layer.HitTest(Vector2f(c.x, c.y)), c.hit) << c.x << "," << c.y;
  // A disabled element leaves hit testing, so the lower element under the point is found.
  high->SetEnabled(false);
  EXPECT_EQ(layer.HitTest(Vector2f(15, 15)), low);
}

TEST(GUILayerPools, SetNodesComeFromTheSharedPool) {
  MemoryPool& pool = GetListNodeMemoryPool();
  EXPECT_GE(pool.GetBlockSize(), sizeof(int));
  // The baseline count. If the pool started empty, its first block brings the count to 1, so the
  // check needs more than 1 to prove a second block was added.
  const size_t bubbles = pool.GetBubbleCount();
  {
    MemPoolIntSet ids;
    for (int i = 0; i < 2000; ++i) ids.insert(i);
    EXPECT_EQ(ids.size(), 2000u);
    // 2000 nodes of this pool's size need more than its first block.
    EXPECT_GT(pool.GetBubbleCount(), bubbles == 0 ? 1u : bubbles);
  }
  // libstdc++'s int set node size maps to this same pool, so the set above drew its nodes from it.
  EXPECT_EQ(&pool, &GetMemPoolForNodeSize<sizeof(std::_Rb_tree_node<int>)>());
}

}  // namespace
