// The script dialect's image effects in frames of the real korvo-player on
// the simulated clock, headless: a camera over a dark ground with a bright
// square painted first in its chain, then the effect. The centres of the
// flat regions are checked against the colours the effect's shaders give;
// the effects that need the depth format leave the plain frame on this
// device and say so once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The display keeps 5-6-5 bits a pixel.
constexpr int kDisplayTolerance = 9;
// Grey of the camera's clear colour (the ground) and of the square the painter draws; the test
// reads one point on each.
constexpr float kGround = 0.1f, kSquare = 0.6f;

// Clamps to 0..1 and rounds to one of 256 levels, as an 8-bit texture stores it: Q(0.6) = 153/255,
// Q(0.1 - 0.5) = 0.
float Q(float v) { return std::round(std::min(1.0f, std::max(0.0f, v)) * 255.0f) / 255.0f; }
// Same clamp, but gives the 0..255 byte that a screenshot pixel is compared with: Byte(0.1) =
// lround(25.5) = 26.
int Byte(float value) { return int(std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f)); }

// A reference to an object in the same file (file id 0) by path id.
std::string Ref(int pathID) { return "{\"m_FileID\": 0, \"m_PathID\": " + std::to_string(pathID) + "}"; }
// A MonoScript whose class name is the script name, found in the given namespace and assembly.
std::string Script(int pathID, const std::string& name, const std::string& nameSpace, const std::string& assembly) {
  return "{\"class\": \"MonoScript\", \"pathID\": " + std::to_string(pathID) + ", \"fields\": {\"m_Name\": \"" + name +
         "\", \"m_ClassName\": \"" + name + "\", \"m_Namespace\": \"" + nameSpace + "\", \"m_AssemblyName\": \"" +
         assembly + "\"}}";
}

// A bundle description: the square painter and the effect (its shader
// fields from path id 300 on) on one camera.
// A probe effect comes from the probes' assembly; extra camera components
// (class id, path id) and their objects may follow.
std::string Description(const std::string& effect, const std::vector<std::pair<std::string, std::string>>& shaders,
                        const std::string& fields, bool probe = false, const std::string& extraComponents = "",
                        const std::string& extraObjects = "") {
  // Path ids 90 and 91 are the painter and effect scripts, 120 to 124 the camera object and its
  // components, and shaders start at 300; extra objects must use other ids, as the sky case does
  // with 125 to 127.
  std::string objects = Script(90, "SquarePainter", "KorvoDialectEffectTests", "KorvoDialectEffectProbes.dll") + ", " +
                        (probe ? Script(91, effect, "KorvoDialectEffectTests", "KorvoDialectEffectProbes.dll")
                               : Script(91, effect, "", "Assembly-KorvoScript-firstpass.dll"));
  if (!extraObjects.empty()) objects += ", " + extraObjects;
  std::string effectFields;
  int id = 300;
  // Each shader object takes the next path id and the effect field named for it refers to that id:
  // the first pair becomes shader 300, the second 301, and so on.
  for (const auto& [field, file] : shaders) {
    objects += ", {\"class\": \"Shader\", \"pathID\": " + std::to_string(id) + ", \"shaderFile\": \"" +
               std::string(KORVO_SOURCE_DIR) + "/managed/effects/KorvoScript/Shaders/" + file + ".shader\"}";
    effectFields += ", \"" + field + "\": " + Ref(id++);
  }
  if (!fields.empty()) effectFields += ", " + fields;
  const std::string grey = std::to_string(kSquare);
  // The component list pairs class ids with references to the Transform, Camera and two
  // MonoBehaviour objects below, painter before effect, so the effect runs on an image that
  // already has the square; extra components follow them.
  objects += ", {\"class\": \"GameObject\", \"pathID\": 120, \"fields\": {\"m_Name\": \"Camera\", \"m_IsActive\": 1, "
             "\"m_Component\": [{\"first\": 4, \"second\": " + Ref(121) + "}, {\"first\": 20, \"second\": " + Ref(122) +
             "}, {\"first\": 114, \"second\": " + Ref(123) + "}, {\"first\": 114, \"second\": " + Ref(124) + "}" +
             extraComponents + "]}}" +
             ", {\"class\": \"Transform\", \"pathID\": 121, \"fields\": {\"m_GameObject\": " + Ref(120) +
             ", \"m_LocalScale\": {\"x\": 1, \"y\": 1, \"z\": 1}}}" +
             ", {\"class\": \"Camera\", \"pathID\": 122, \"fields\": {\"m_GameObject\": " + Ref(120) +
             ", \"m_Enabled\": 1, \"m_ClearFlags\": 2, \"m_BackGroundColor\": {\"r\": " + std::to_string(kGround) +
             ", \"g\": " + std::to_string(kGround) + ", \"b\": " + std::to_string(kGround) + ", \"a\": 1}}}" +
             ", {\"class\": \"MonoBehaviour\", \"pathID\": 123, \"fields\": {\"m_GameObject\": " + Ref(120) +
             ", \"m_Enabled\": 1, \"m_Script\": " + Ref(90) + ", \"square\": {\"r\": " + grey + ", \"g\": " + grey +
             ", \"b\": " + grey + ", \"a\": 1}}}" +
             ", {\"class\": \"MonoBehaviour\", \"pathID\": 124, \"fields\": {\"m_GameObject\": " + Ref(120) +
             ", \"m_Enabled\": 1, \"m_Script\": " + Ref(91) + effectFields + "}}";
  // Wraps the level in a bundle with the global managers, the single level and a blit-copy shader
  // at path id 66 among the default resources; the MonoManager lists both scripts and all four
  // assemblies a script may come from.
  return "{\"managed\": \"" + std::string(KORVO_MANAGED_DIR) +
         "\", \"globalManagers\": [{\"class\": \"PlayerSettings\", \"fields\": {\"companyName\": \"Korvo\", "
         "\"productName\": \"DialectFrames\"}}, {\"class\": \"InputManager\"}, {\"class\": \"TagManager\"}, "
         "{\"class\": \"RenderManager\"}, {\"class\": \"TimeManager\"}, {\"class\": \"BuildSettings\", \"fields\": "
         "{\"levels\": [\"Assets/DialectFrames.unity\"], \"m_Version\": \"3.4.1f5\"}}, {\"class\": \"QualitySettings\", "
         "\"fields\": {\"m_DefaultMobileQuality\": 2}}, {\"class\": \"ResourceManager\"}, {\"class\": \"MonoManager\", "
         "\"fields\": {\"m_Scripts\": [" + Ref(90) + ", " + Ref(91) + "], \"m_AssemblyNames\": [\"KorvoEngine.dll\", "
         "\"KorvoEditor.dll\", \"Assembly-KorvoScript-firstpass.dll\", \"KorvoDialectEffectProbes.dll\"]}}], "
         "\"levels\": [{\"objects\": [" + objects + "]}], \"defaultResources\": {\"objects\": [{\"class\": \"Shader\", "
         "\"pathID\": 66, \"shaderFile\": \"" + std::string(KORVO_SOURCE_DIR) +
         "/Tools/BundleBuilder/resources/Internal-BlitCopy.shader\"}]}}";
}

// A skybox that fills the view with one grey.
std::string SkyShaderFile() {
  // The shader's one pass writes constant grey 0.5 with no depth test, culling or depth writes;
  // the returned path goes into the sky material.
  const std::string path = TestTemporaryPath("grey-sky.shader");
  std::ofstream(path) << "Shader \"Test/GreySky\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off "
                         "Color (0.5, 0.5, 0.5, 1) } } }";
  return path;
}

// One effect run and its expectation: colour maps a flat grey to the expected channel value,
// unsupported expects exactly one not-supported message, probe takes the effect from the probes'
// assembly, and the extra strings add camera components and objects.
struct Case {
  const char* name;
  std::string effect;
  std::vector<std::pair<std::string, std::string>> shaders;
  std::string fields;
  // The shaders' equation per channel over a flat region of grey c.
  std::function<float(float c, int channel)> colour;
  bool unsupported = false;
  bool probe = false;
  std::string extraComponents = "", extraObjects = "";
};

// The shader fields of ModeSwitchEffect, shared by both of its cases, which differ only in the
// mode field.
const std::vector<std::pair<std::string, std::string>> kModeShaders = {
    {"shaderA", "SwitchHalf"},   {"shaderB", "SwitchTwoPass"}, {"shaderC", "SwitchParameters"},
    {"shaderD", "SwitchInvert"}, {"shaderE", "SwitchDouble"},  {"shaderF", "SwitchWarm"}};

TEST(DialectEffectFrames, FlatRegionsOfEachEffectFollowItsShadersEquations) {
  // Channel factors for mode 0: the square's 0.6 becomes 0.6, 0.48 and 0.36 in red, green and
  // blue.
  const float warm[3] = {1.0f, 0.8f, 0.6f};
  // Every unsupported case expects c unchanged, the plain frame. Worked glow: the square's 0.6
  // gives 0.6 + Q(0.1) = 0.6 + 26/255, about 0.702, byte 179, and the ground's 0.1 gives 0.1 + 0,
  // byte 26. Worked sky: Q(Q(0.5) - 0.25) = 64/255, times 1.15 is about 0.289, so the square reads
  // byte 227 and the ground byte 99.
  const Case cases[] = {
      {"mode-0", "ModeSwitchEffect", kModeShaders, "\"mode\": 0", [&](float c, int i) { return c * warm[i]; }},
      {"mode-6", "ModeSwitchEffect", kModeShaders, "\"mode\": 6", [](float c, int) { return c; }},
      {"glow",
       "GlowFlareEffect",
       {{"ghostShader", "GlowGhosts"},
        {"fadeShader", "GlowFade"},
        {"blurShader", "OffsetBlur"},
        {"addShader", "GlowAdd"},
        {"compositeShader", "GlowComposite"},
        {"stretchShader", "GlowStretch"},
        {"brightShader", "GlowBright"}},
       "",
       // image + max(c - bright value 0.5, 0) x glow intensity 1
       [](float c, int) { return c + Q(c - 0.5f); }},
      {"quarter-glow",
       "QuarterGlowEffect",
       {{"blurShader", "OffsetBlur"}, {"compositeShader", "QuarterGlowComposite"}},
       "",
       // image + max(glow - cutoff 0, 0) x gain 0.5
       [](float c, int) { return c + c * 0.5f; }},
      {"blurred-overlay",
       "BlurredOverlayEffect",
       {{"combineShader", "OverlayCombine"}, {"blurShader", "OffsetBlur"}, {"passShader", "OverlayPass"}},
       "",
       // (image + image² x 0.375 - 0.1) x (1 - 0.2)
       [](float c, int) { return Q(c + Q(c * c) * 0.375f - 0.1f) * 0.8f; }},
      {"grading",
       "CurveGradingEffect",
       {{"simpleShader", "CurveLookup"}, {"depthShader", "CurveDepthLookup"}, {"selectiveShader", "SelectiveColor"}},
       "",
       [](float c, int) { return c; },
       true},
      {"strength-vector", "StrengthVectorEffect", {{"shader", "StrengthVector"}}, "", [](float c, int) { return c; }},
      {"depth-contrast", "DepthContrastEffect", {{"shader", "DepthContrast"}}, "", [](float c, int) { return c; }, true},
      {"frustum-fog", "FrustumFogEffect", {{"shader", "FrustumFog"}}, "", [](float c, int) { return c; }, true},
      {"simple-focus", "SimpleFocusEffect", {{"shader", "SimpleFocus"}}, "", [](float c, int) { return c; }, true},
      {"focus-blur",
       "FocusBlurEffect",
       {{"blurShader", "FocusBlur"}, {"mainShader", "FocusMain"}, {"spriteShader", "FocusSprite"}},
       "\"spritesOn\": 1",
       [](float c, int) { return c; },
       true},
      {"radial-shafts-depth", "RadialShaftsEffect", {{"shaftsShader", "RadialShafts"}, {"clearShader", "ShaftsClear"}},
       "", [](float c, int) { return c; }, true},
      // Under a skybox of grey 0.5: image + (sky - (1 - 0.75)) x tint 1.15.
      {"radial-shafts-sky",
       "RadialShaftsEffect",
       {{"shaftsShader", "RadialShafts"}, {"clearShader", "ShaftsClear"}},
       "\"maskFromDepth\": 0",
       [](float c, int) { return c + Q(Q(0.5f) - 0.25f) * 1.15f; },
       false,
       false,
       ", {\"first\": 45, \"second\": " + Ref(125) + "}",
       "{\"class\": \"Skybox\", \"pathID\": 125, \"fields\": {\"m_GameObject\": " + Ref(120) +
           ", \"m_Enabled\": 1, \"m_CustomSkybox\": " + Ref(126) + "}}, {\"class\": \"Material\", \"pathID\": 126, "
           "\"fields\": {\"m_Name\": \"Grey sky\", \"m_Shader\": " + Ref(127) + "}}, {\"class\": \"Shader\", "
           "\"pathID\": 127, \"shaderFile\": \"" + SkyShaderFile() + "\"}"},
      {"draw-utility", "DrawUtilityProbe", {}, "", [](float c, int) { return Q(c * 0.5f); }, false, true},
      {"depth-overlay",
       "DepthOverlayBlurEffect",
       {{"blurShader", "OffsetBlur"}, {"depthShader", "DepthOverlayPass"}, {"compositeShader", "DepthOverlayComposite"}},
       "",
       [](float c, int) { return c; },
       true},
  };
  // Each case writes its own description, builds a bundle from it and runs the player for three
  // frames at a fixed 30 fps with a screenshot of every frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string description = TestTemporaryPath(std::string("dialect-") + c.name + ".json");
    std::ofstream(description) << Description(c.effect, c.shaders, c.fields, c.probe, c.extraComponents, c.extraObjects);
    const std::string bundle = TestTemporaryPath(std::string("dialect-frames-") + c.name);
    const std::string command =
        std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + bundle + "' 2>&1";
    // An ASSERT here returns from the whole test, so a failed build also skips every later case.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string shots = TestTemporaryPath(std::string("dialect-shots-") + c.name);
    const PlayerProcessRun run = RunPlayerProcess(
        KORVO_PLAYER, {bundle, "--frames", "3", "--fixed-fps", "30", "--screenshot-every", "1", "--out", shots},
        std::string("dialect-") + c.name);
    ASSERT_EQ(run.status, 0) << run.All();
    // Any exception in the player's output fails the case.
    EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();
    // Counts every occurrence of the not-supported message: an effect that needs the depth format
    // must log it exactly once, and any other effect never.
    size_t unsupported = 0;
    for (size_t at = run.All().find("is not supported on this platform"); at != std::string::npos;
         at = run.All().find("is not supported on this platform", at + 1))
      ++unsupported;
    EXPECT_EQ(unsupported, c.unsupported ? 1u : 0u) << run.All();
    // frame-000002 is the third and last frame of the run.
    const Png png = ReadPng(shots + "/frame-000002.png");
    ASSERT_TRUE(png.read) << run.All();
    // The image centre lies in the square; the point one eighth of the way in on each axis is
    // taken as ground.
    const int points[2][2] = {{png.width / 2, png.height / 2}, {png.width / 8, png.height / 8}};
    // The greys go into each equation quantised as a texture holds them, so the square's 0.6
    // enters as 153/255.
    const float greys[2] = {Q(kSquare), Q(kGround)};
    // Each point's red, green and blue byte must lie within kDisplayTolerance, 9, of the
    // equation's byte, which covers the 5-6-5 display.
    for (int p = 0; p < 2; ++p)
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(int(png.At(points[p][0], points[p][1])[channel]), Byte(c.colour(greys[p], channel)),
                    kDisplayTolerance)
            << (p == 0 ? "square" : "ground") << ", channel " << channel;
  }
}

}  // namespace
