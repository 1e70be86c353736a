// The runtime shader model built from shader text: subshader choice per
// render path, queues, light modes, removal of what the device cannot run,
// fallbacks, UsePass and the cycles they can form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/pixwright/Library/DefaultShaderSource.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

using Pixwright::IntShader;

namespace {

// A pass of the given light mode ("" for none).
std::string PassText(const std::string& lightMode, const std::string& extra = std::string()) {
  std::string text = "Pass { ";
  if (!lightMode.empty()) text += "Tags { \"LightMode\" = \"" + lightMode + "\" } ";
  return text + extra + " }";
}

std::string SubShaderText(int lod, const std::string& passes, const std::string& tags = std::string()) {
  return "SubShader { " + (tags.empty() ? std::string() : "Tags { " + tags + " } ") + "LOD " +
         std::to_string(lod) + " " + passes + " }";
}

std::string ShaderText(const std::string& name, const std::string& body) {
  return "Shader \"" + name + "\" { " + body + " }";
}

const char* kProgramPass = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n\" } }";

TEST(QueueValues, NamedQueuesWithOffsetsKeepTheWholeNumber) {
  struct Case {
    const char* text;
    bool parses;
    int queue;
  } cases[] = {
      {"Geometry", true, 2000},      {"Transparent+1", true, 3001}, {"transparent-1", true, 2999},
      {"Background-10", true, 990},  {"Overlay 5", true, 4005},     {"Geometry+1x", true, 2001},
      {"AlphaTest", true, 2450},     {"Overlay+100000", true, 104000},
      {"GeometryX", false, 0},       {"", false, 0},                {"Opaque", false, 0},
      {"Transparent+", false, 0},
  };
  for (const Case& c : cases) {
    int queue = -7;
    EXPECT_EQ(Pixwright::ParseQueueValue(c.text, &queue), c.parses) << c.text;
    if (c.parses) {
      EXPECT_EQ(queue, c.queue) << c.text;
    }
  }
}

class RuntimeShaderTest : public ShaderTest {};

TEST_F(RuntimeShaderTest, SubShaderChoicePerRenderPath) {
  struct Case {
    const char* what;
    std::string body;
    int maximumLevel;
    std::vector<int> slots;
  } cases[] = {
      {"level limit skips the vertex subshader",
       SubShaderText(300, PassText("Vertex")) + SubShaderText(100, PassText("ForwardBase")), 200, {-1, -1, 1, -1}},
      {"an always pass serves vertex lit and forward", SubShaderText(0, PassText("")), -1, {0, -1, 0, -1}},
      {"forward loses to an earlier vertex-lit subshader",
       SubShaderText(0, PassText("Vertex")) + SubShaderText(0, PassText("ForwardBase")), -1, {0, -1, -1, -1}},
      {"lightmapped slot is never cleared",
       SubShaderText(0, PassText("VertexLM")) + SubShaderText(0, PassText("Vertex")), -1, {1, 0, -1, -1}},
      {"lighting on without a light mode is vertex lit", SubShaderText(0, PassText("", "Lighting On")), -1,
       {0, -1, -1, -1}},
      {"pre-pass passes", SubShaderText(0, PassText("PrePassBase") + PassText("PrePassFinal")), -1,
       {-1, -1, -1, 0}},
      {"every level above the limit", SubShaderText(500, PassText("Vertex")), 100, {-1, -1, -1, -1}},
      {"a level equal to the limit counts", SubShaderText(100, PassText("Vertex")), 100, {0, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    Shader* shader = MakeShader(ShaderText("Choice", c.body));
    IntShader* runtime = shader->GetIntShader();
    ASSERT_TRUE(shader->IsSupported()) << c.what;
    runtime->SetMaximumLevel(c.maximumLevel);
    runtime->ChooseSubShaders();
    EXPECT_EQ(std::vector<int>(runtime->activeSubShader, runtime->activeSubShader + 4), c.slots) << c.what;
  }
}

TEST_F(RuntimeShaderTest, MaximumLevelChoosesAgainOnlyWhenItChanges) {
  Shader* shader = MakeShader(ShaderText(
      "Levels", SubShaderText(300, PassText("Vertex"), "\"Queue\" = \"Transparent\"") + SubShaderText(100, PassText("Vertex"))));
  IntShader* runtime = shader->GetIntShader();
  EXPECT_EQ(runtime->activeSubShader[0], 0);
  runtime->SetMaximumLevel(200);
  EXPECT_EQ(runtime->activeSubShader[0], 1);
  runtime->activeSubShader[0] = 7;  // a repeat of the stored level must not choose again
  runtime->SetMaximumLevel(200);
  EXPECT_EQ(runtime->activeSubShader[0], 7);
}

TEST_F(RuntimeShaderTest, QueueAndProjectorTagsComeFromTheFirstSubShader) {
  Shader* first = MakeShader(ShaderText(
      "QueueFirst", SubShaderText(0, PassText("Vertex"), "\"Queue\" = \"transparent-1\" \"IgnoreProjector\" = \"TRUE\"")));
  EXPECT_EQ(first->GetIntShader()->queue, 2999);
  EXPECT_TRUE(first->GetIntShader()->ignoreProjector);
  Shader* second = MakeShader(ShaderText(
      "QueueSecond", SubShaderText(0, PassText("Vertex")) + SubShaderText(0, PassText("Vertex"), "\"Queue\" = \"Overlay\"")));
  EXPECT_EQ(second->GetIntShader()->queue, 2000);
  EXPECT_FALSE(second->GetIntShader()->ignoreProjector);

  ConsoleCapture console;
  Shader* undefined = MakeShader(ShaderText("QueueBad", SubShaderText(0, PassText("Vertex"), "\"Queue\" = \"Opaque\"")));
  EXPECT_EQ(undefined->GetIntShader()->queue, 2000);
  EXPECT_EQ(console.Count("Undefined Queue: 'Opaque'"), 1) << console.Text();
}

TEST_F(RuntimeShaderTest, LightModeNamesIgnoreCaseAndUnknownOnesAreAlways) {
  ConsoleCapture console;
  Shader* shader = MakeShader(ShaderText("Modes", SubShaderText(0, PassText("vertex") + PassText("Pixel") +
                                                                       PassText("shadowcaster"))));
  const Pixwright::SubShader& sub = shader->GetIntShader()->GetSubShader(0);
  ASSERT_EQ(sub.passes.size(), 3u);
  EXPECT_EQ(sub.passes[0]->GetLightMode(), Pixwright::kLightModeVertex);
  EXPECT_EQ(sub.passes[1]->GetLightMode(), Pixwright::kLightModeAlways);
  EXPECT_EQ(sub.passes[2]->GetLightMode(), Pixwright::kLightModeShadowCaster);
  EXPECT_EQ(console.Count("Invalid lightMode: Pixel"), 1) << console.Text();
  // Vertex adds bit 0; the always pass adds nothing once a bit is set.
  EXPECT_EQ(sub.renderPathMask, 1u);
  EXPECT_EQ(shader->GetShadowCasterPass(), sub.passes[2]);
}

TEST_F(RuntimeShaderTest, PassesTheDeviceCannotRunAreRemoved) {
  // A program pass sinks its subshader; as a shadow pass it stays listed
  // but is not counted; lightmap RGBM passes are dropped on their own.
  Shader* shader = MakeShader(ShaderText(
      "Removal",
      SubShaderText(0, PassText("Vertex", kProgramPass)) +
          SubShaderText(0, PassText("Vertex") + PassText("ShadowCaster", kProgramPass)) +
          SubShaderText(0, PassText("Vertex") + PassText("VertexLMRGBM", kProgramPass))));
  IntShader* runtime = shader->GetIntShader();
  ASSERT_EQ(runtime->GetSubShaderCount(), 2);
  EXPECT_EQ(runtime->GetSubShader(0).passes.size(), 2u);
  EXPECT_EQ(runtime->GetSubShader(0).validPassCount, 1);
  EXPECT_FALSE(runtime->GetSubShader(0).passes[1]->combiners);
  EXPECT_EQ(runtime->GetSubShader(0).passes[1]->ApplyPass(nullptr), nullptr);
  EXPECT_EQ(runtime->GetSubShader(1).passes.size(), 1u);
  EXPECT_EQ(runtime->GetSubShader(1).validPassCount, 1);

  // Blending whose alpha factors differ from the colour factors cannot run here.
  ConsoleCapture console;
  Shader* separate = MakeShader(ShaderText("SeparateAlpha", SubShaderText(0, PassText("", "Blend One One, Zero One"))));
  EXPECT_FALSE(separate->IsSupported());
  EXPECT_EQ(console.Count("Unsupported: SeparateAlpha"), 1) << console.Text();
}

TEST_F(RuntimeShaderTest, WithoutFixedFunctionAShadowOnlyRemainderDrawsMagentaFirst) {
  ASSERT_NE(Shader::GetErrorShader(), nullptr);  // built while the device has fixed function
  GraphicsCaps& caps = GetGraphicsCaps();
  caps.hasFixedFunction = false;
  ConsoleCapture console;
  Shader* shader = MakeShader(
      ShaderText("ShadowOnly", SubShaderText(0, PassText("Vertex") + PassText("ShadowCaster", kProgramPass))));
  caps.hasFixedFunction = true;
  ASSERT_TRUE(shader->IsSupported());
  const Pixwright::SubShader& sub = shader->GetIntShader()->GetSubShader(0);
  EXPECT_TRUE(sub.onlyShadowPassesLeft);
  ASSERT_EQ(sub.passes.size(), 2u);
  EXPECT_EQ(sub.passes[0], Shader::GetErrorShader()->GetSubShader(0).passes[0]);
  EXPECT_EQ(sub.validPassCount, 1);  // the magenta pass; the shadow pass is not counted
  EXPECT_EQ(console.Count("Unsupported: ShadowOnly"), 1) << console.Text();
}

TEST_F(RuntimeShaderTest, UsePassSplitsAtTheLastSlashAndSharesThePass) {
  Shader* used = MakeShader(ShaderText("Legacy/Diffuse", SubShaderText(0, PassText("Vertex", "Name \"Base\""))));
  Pixwright::Pass* base = used->GetIntShader()->GetSubShader(0).passes[0];
  Shader* user = MakeShader(ShaderText("User", "SubShader { UsePass \"Legacy/Diffuse/BASE\" }"));
  ASSERT_TRUE(user->IsSupported());
  EXPECT_EQ(user->GetIntShader()->GetSubShader(0).passes[0], base);
  EXPECT_EQ(base->refCount, 2);
  EXPECT_EQ(user->GetIntShader()->referencedShaders, std::vector<int>{used->GetInstanceID()});

  // A pass the used shader does not have, or a name without a usable slash,
  // drops that subshader; the other one stays.
  Shader* missing = MakeShader(ShaderText(
      "Missing", "SubShader { UsePass \"Legacy/Diffuse/NOPE\" } SubShader { UsePass \"/BASE\" } " +
                     SubShaderText(0, PassText("Vertex"))));
  ASSERT_TRUE(missing->IsSupported());
  EXPECT_EQ(missing->GetIntShader()->GetSubShaderCount(), 1);
  EXPECT_EQ(missing->GetIntShader()->GetSubShader(0).passes[0]->GetLightMode(), Pixwright::kLightModeVertex);

  // Shader names longer than any fixed buffer are looked up whole.
  const std::string longName(300, 'L');
  Shader* longShader = MakeShader(ShaderText(longName, SubShaderText(0, PassText("", "Name \"P\""))));
  Shader* longUser = MakeShader(ShaderText("LongUser", "SubShader { UsePass \"" + longName + "/P\" }"));
  ASSERT_TRUE(longUser->IsSupported());
  EXPECT_EQ(longUser->GetIntShader()->GetSubShader(0).passes[0], longShader->GetIntShader()->GetSubShader(0).passes[0]);

  // Destroying the shader that built a pass leaves it to the other user.
  DestroySingleObject(used);
  objects.erase(std::find(objects.begin(), objects.end(), used));
  EXPECT_EQ(base->refCount, 1);
  EXPECT_EQ(user->GetIntShader()->GetSubShader(0).passes[0]->name, "BASE");
}

TEST_F(RuntimeShaderTest, FallbacksAppendTheirSubShaders) {
  Shader* fallback = MakeShader(ShaderText("Base", SubShaderText(0, PassText("Vertex"), "\"Special\" = \"Yes\"")));
  ConsoleCapture console;
  Shader* shader = MakeShader(ShaderText("Fancy", SubShaderText(0, PassText("", kProgramPass)) + "Fallback \"Base\""));
  ASSERT_TRUE(shader->IsSupported());
  IntShader* runtime = shader->GetIntShader();
  EXPECT_EQ(runtime->GetSubShaderCount(), 1);
  EXPECT_EQ(runtime->GetSubShader(0).passes[0], fallback->GetIntShader()->GetSubShader(0).passes[0]);
  EXPECT_EQ(runtime->referencedShaders, std::vector<int>{fallback->GetInstanceID()});
  const int special = Pixwright::GetTagID("Special");
  EXPECT_EQ(runtime->GetTag(special, false), Pixwright::GetTagID("Yes"));

  Shader* own = MakeShader(ShaderText("Own", SubShaderText(0, PassText("Vertex")) + "Fallback \"Base\""));
  EXPECT_EQ(own->GetIntShader()->GetTag(special, false), Pixwright::GetTagID("Yes"));
  EXPECT_EQ(own->GetIntShader()->GetTag(special, true), -1);

  Shader* lost = MakeShader(ShaderText("Lost", SubShaderText(0, PassText("Vertex")) + "Fallback \"Nowhere\""));
  EXPECT_TRUE(lost->IsSupported());
  EXPECT_EQ(console.Count("Shader 'Lost': fallback shader 'Nowhere' not found\n"), 1) << console.Text();
}

// Runs clean under the address sanitizer: nothing reaches a runtime shader
// that its own new parse released.
TEST_F(RuntimeShaderTest, UsePassAndFallbackCyclesFindNothing) {
  ConsoleCapture console;
  // Both wait for their parse; A's build parses B, whose UsePass leads back
  // to A while A is being built.
  Shader* a = MakePendingShader(
      ShaderText("CycleA", "SubShader { UsePass \"CycleB/P\" } " + SubShaderText(0, PassText("", "Name \"P\""))),
      "CycleA");
  Shader* b = MakePendingShader(ShaderText("CycleB", "SubShader { UsePass \"CycleA/P\" }"), "CycleB");
  a->PostLoad(0);
  EXPECT_FALSE(b->IsParsePending());
  EXPECT_FALSE(b->IsSupported());
  ASSERT_TRUE(a->IsSupported());
  EXPECT_EQ(a->GetIntShader()->GetSubShaderCount(), 1);
  EXPECT_EQ(a->GetShaderName(), "CycleA");

  // A built shader given new text that uses itself: the old runtime shader
  // is gone before the build, and the lookup finds none.
  a->SetScript(ShaderText("CycleA", "SubShader { UsePass \"CycleA/P\" } " + SubShaderText(0, PassText("Vertex"))));
  ASSERT_TRUE(a->IsSupported());
  EXPECT_EQ(a->GetIntShader()->GetSubShaderCount(), 1);

  // Fallback chains that close on themselves.
  Shader* c = MakePendingShader(ShaderText("LoopC", SubShaderText(0, PassText("Vertex")) + "Fallback \"LoopD\""), "LoopC");
  Shader* d = MakePendingShader(ShaderText("LoopD", SubShaderText(0, PassText("Vertex")) + "Fallback \"LoopC\""), "LoopD");
  c->PostLoad(0);
  ASSERT_TRUE(c->IsSupported());
  ASSERT_TRUE(d->IsSupported());
  EXPECT_EQ(c->GetIntShader()->GetSubShaderCount(), 2);  // its own and D's
  EXPECT_EQ(d->GetIntShader()->GetSubShaderCount(), 1);  // C was being built
  EXPECT_EQ(console.Count("Shader 'LoopD': fallback shader 'LoopC' not found\n"), 1) << console.Text();
  c->SetScript(ShaderText("LoopC", SubShaderText(0, PassText("Vertex")) + "Fallback \"LoopC\""));
  EXPECT_EQ(c->GetIntShader()->GetSubShaderCount(), 1);
}

// 12 000 shaders, each waiting for its parse and built on the next through
// a UsePass or a fallback: a lookup chain longer than the stack holds ends
// as a cycle does, at 64 nested parses, with one console line.
TEST_F(RuntimeShaderTest, LongLookupChainsStopAtSixtyFourNestedParses) {
  const int kLinks = 12000;
  struct Case {
    const char* kind;
    std::string (*link)(int next);
  } cases[] = {
      {"usepass", [](int next) { return "SubShader { UsePass \"usepass" + std::to_string(next) + "/P\" }"; }},
      {"fallback",
       [](int next) { return SubShaderText(0, PassText("Vertex")) + " Fallback \"fallback" + std::to_string(next) + "\""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<Shader*> chain;
    for (int i = 0; i < kLinks; ++i) {
      const std::string name = c.kind + std::to_string(i);
      const std::string body = i + 1 < kLinks ? c.link(i + 1) : SubShaderText(0, PassText("Vertex", "Name \"P\""));
      chain.push_back(MakePendingShader(ShaderText(name, body), name));
    }
    ConsoleCapture console;
    chain[0]->PostLoad(0);
    EXPECT_EQ(console.Count("lookups nest deeper than 64"), 1) << console.Text().substr(0, 2000);
    EXPECT_EQ(console.Count(std::string("Shader '") + c.kind + "64': shader '" + c.kind + "65' not parsed"), 1);
    // Parsed down to the 65th link; the rest still wait.
    EXPECT_FALSE(chain[64]->IsParsePending());
    EXPECT_TRUE(chain[65]->IsParsePending());
    if (std::string(c.kind) == "fallback") {
      // Each parsed link carries its own subshader and those below it.
      EXPECT_EQ(chain[0]->GetIntShader()->GetSubShaderCount(), 65);
    } else {
      EXPECT_FALSE(chain[0]->IsSupported());
    }
  }
}

TEST_F(RuntimeShaderTest, UnsupportedSubShadersAreDroppedKeepingTheOrder) {
  // Alternating: LOD 0, 2, 4 ... run here, the odd ones carry a program.
  std::string body;
  for (int i = 0; i < 9; ++i) body += SubShaderText(i, PassText("Vertex", i % 2 ? kProgramPass : ""));
  Shader* shader = MakeShader(ShaderText("Alternating", body));
  const IntShader* runtime = shader->GetIntShader();
  ASSERT_EQ(runtime->GetSubShaderCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runtime->GetSubShader(i).level, 2 * i);
}

// The built-in default text, written out from its description: a tab
// after the first brace, a tab, a space and a line feed before the last.
TEST(DefaultShaderText, IsTheBuiltInTextByteForByte) {
  const char expected[] =
      "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] "
      "{ constantColor (1,0,1,1) combine constant }}}\t \n}";
  EXPECT_EQ(sizeof(Pixwright::kDefaultShaderSource) - 1, 150u);
  EXPECT_STREQ(Pixwright::kDefaultShaderSource, expected);
}

// The build's error list reaches the log, each entry once, with the
// shader's name and the entry's line: the author learns why.
TEST_F(RuntimeShaderTest, ParseErrorsAndWarningsAreReportedWithTheirLines) {
  ConsoleCapture console;
  Shader* broken = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  broken->Reset();
  broken->SetName("Broken7");
  objects.push_back(broken);
  broken->SetScript("Shader \"Broken7\" {\n\n\n\n\n\n  SubShader { Pass { Cull Sideways } }\n}\n");
  EXPECT_FALSE(broken->IsSupported());
  EXPECT_EQ(console.Count("Shader error in 'Broken7': Parse error: syntax error at line 7"), 1) << console.Text();
  EXPECT_EQ(console.Count("Shader error in"), 1) << console.Text();
  // A shader none of whose subshaders runs here: a warning without a line.
  Shader* none = MakeShader(ShaderText("NoneRuns", SubShaderText(0, PassText("", kProgramPass))));
  EXPECT_FALSE(none->IsSupported());
  EXPECT_EQ(console.Count("Shader warning in 'NoneRuns': No subshaders can run on this graphics card"), 1)
      << console.Text();
}

TEST_F(RuntimeShaderTest, TextThatCannotBeUsedLeavesTheErrorShader) {
  ConsoleCapture console;
  Shader* empty = MakeShader("", "Empty");
  EXPECT_FALSE(empty->IsSupported());
  EXPECT_EQ(empty->GetIntShader(), Shader::GetErrorShader());
  Shader* broken = MakeShader("Shader \"Broken\" { SubShader { Pass { Cull Sideways } } }", "Broken");
  EXPECT_FALSE(broken->IsSupported());
  EXPECT_EQ(console.Count("Unsupported: \n"), 1) << console.Text();
  Shader* pending = MakePendingShader("Shader \"Later\" { SubShader { Pass { } } }", "Later");
  EXPECT_TRUE(pending->IsSupported());
  EXPECT_EQ(pending->GetIntShader(), nullptr);
  int id = 0;
  EXPECT_NE(FindIntShader("Later", &id), nullptr);
  EXPECT_EQ(id, pending->GetInstanceID());
  EXPECT_FALSE(pending->IsParsePending());
}

// The shaders a shader builds on are among its references, so that they
// are kept and loaded with it.
TEST_F(RuntimeShaderTest, ReferencesReportTheShadersBuiltOn) {
  Shader* base = MakeShader(ShaderText("RefBase", SubShaderText(0, PassText("", "Name \"P\""))));
  Shader* used = MakeShader(ShaderText("RefUsed", SubShaderText(0, PassText("", "Name \"Q\""))));
  Shader* shader = MakeShader(ShaderText("Refs", "SubShader { UsePass \"RefUsed/Q\" } Fallback \"RefBase\""));
  struct Collect : GenerateIDFunctor {
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override {
      ids.push_back(instanceID);
      return instanceID;
    }
    std::vector<int> ids;
  } collect;
  PPtrRemapTransfer transfer(collect, false);
  shader->TransferRemap(transfer);
  // The used shaders, then the fallback found by name.
  EXPECT_EQ(collect.ids, (std::vector<int>{used->GetInstanceID(), base->GetInstanceID(), base->GetInstanceID()}));
}

}  // namespace
