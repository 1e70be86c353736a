// The sample bundle's HUD data (Tools/BundleBuilder/samples/game/bundle.json):
// the HUD objects the HUD finds by name are in both board prefabs (a replay
// rebuilds them), the results texts on the play screen, the achievements in
// the first level; the bars are an alpha test
// at the fill property over a ramp whose alpha climbs from 0 to 255; the
// environment levels 1 ... 8 and the camera picture's level 9 each hold one
// "Environment" room in colours of its own; the social catalogue holds 28 achievements and 5 leaderboards.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace {

using Json = nlohmann::json;

// Parses the sample bundle once, on the first call, into a function-local static, so every test
// below reads the same document; the path is the compile-time KORVO_SOURCE_DIR prefix joined to
// the bundle's relative path.
const Json& Doc() {
  static const Json doc = [] {
    std::ifstream in(KORVO_SOURCE_DIR "/Tools/BundleBuilder/samples/game/bundle.json");
    return Json::parse(in);
  }();
  return doc;
}

// Keys each object by its "pathID"; if two objects share an ID, the later one replaces the
// earlier.
std::map<int64_t, Json> ById(const Json& objects) {
  std::map<int64_t, Json> byId;
  for (const Json& object : objects) byId[object["pathID"]] = object;
  return byId;
}

// The names below an object of the shared assets, its own included.
void Subtree(const std::map<int64_t, Json>& shared, int64_t gameObject, std::map<std::string, Json>& out) {
  // Uses at(), so a reference to an absent path ID throws std::out_of_range and fails the test
  // rather than reading a null object.
  const Json& object = shared.at(gameObject);
  // A name seen twice overwrites the earlier entry, so the callers' count() == 1 checks show that
  // a name is present, not that it is unique.
  out[object["fields"]["m_Name"]] = object;
  for (const Json& component : object["fields"]["m_Component"]) {
    const Json& part = shared.at(component["second"]["m_PathID"]);
    // Only a Transform that lists children leads further down; every other component, and a
    // childless Transform, is skipped.
    if (part["class"] != "Transform" || !part["fields"].contains("m_Children")) continue;
    for (const Json& child : part["fields"]["m_Children"])
      Subtree(shared, shared.at(child["m_PathID"])["fields"]["m_GameObject"]["m_PathID"], out);
  }
}

// Returns the path ID of the first container entry equal to path in any ResourceManager, or -1
// when no entry matches.
int64_t Resource(const std::string& path) {
  for (const Json& manager : Doc()["globalManagers"]) {
    if (manager["class"] != "ResourceManager") continue;
    for (const Json& entry : manager["fields"]["m_Container"])
      if (entry["first"] == path) return entry["second"]["m_PathID"];
  }
  return -1;
}

TEST(SampleHUDData, TheHUDIsInEachBoardTheResultsOnThePlayScreenTheAchievementsInTheFirstLevel) {
  const std::map<int64_t, Json> shared = ById(Doc()["levels"][0]["sharedAssets"]["objects"]);
  const std::map<int64_t, Json> level = ById(Doc()["levels"][0]["objects"]);
  // A replay rebuilds the board, and with it the HUD: score 0, round 1.
  const char* hud[] = {"HUD", "HUD Score", "HUD Round", "HUD Timer", "HUD Score Bar", "HUD Timer Bar",
                       "HUD Left", "HUD Right", "Backdrop A", "Backdrop B", "Flash", "Board Frame"};
  for (const char* board : {"screens/board", "screens/board large"}) {
    // Stops before Subtree is handed -1, which at() would reject with an exception instead of a
    // readable message.
    ASSERT_GE(Resource(board), 0) << board;
    std::map<std::string, Json> names;
    Subtree(shared, Resource(board), names);
    for (const char* name : hud) EXPECT_EQ(names.count(name), 1u) << name << " in " << board;
  }
  std::map<std::string, Json> play;
  ASSERT_GE(Resource("screens/play"), 0);
  Subtree(shared, Resource("screens/play"), play);
  for (const char* name : {"Final Score", "Results Labels", "Results Values", "Results Corners", "Results Rings",
                           "Results Lines", "Results Recolours", "Results Faces", "Results Bands", "Results Opposites",
                           "Results All"})
    EXPECT_EQ(play.count(name), 1u) << name << " on the play screen";
  // Indexes the level's GameObjects by name; a later duplicate name replaces the earlier one.
  std::map<std::string, Json> byName;
  for (const auto& [id, object] : level)
    if (object["class"] == "GameObject") byName[object["fields"]["m_Name"]] = object;
  for (const char* name : hud) EXPECT_EQ(byName.count(name), 0u) << name << " would outlive a replay in the level";
  // The achievements live as long as the level, switched on.
  for (const char* name : {"Achievements", "Achievement Popup", "Achievement Title"}) {
    // ASSERT rather than EXPECT, because byName[name] on the next line would otherwise insert an
    // empty entry and compare against null.
    ASSERT_EQ(byName.count(name), 1u) << name;
    EXPECT_EQ(byName[name]["fields"]["m_IsActive"], 1) << name;
  }
  // The popup plays its clip when asked, starting at scale 0, with the title on it.
  const Json& popup = byName["Achievement Popup"];
  bool animated = false;
  for (const Json& component : popup["fields"]["m_Component"]) {
    const Json& part = level.at(component["second"]["m_PathID"]);
    if (part["class"] == "Transform") {
      EXPECT_EQ(part["fields"]["m_LocalScale"]["x"], 0);
    }
    if (part["class"] != "Animation") continue;
    animated = true;
    EXPECT_FALSE(part["fields"]["m_PlayAutomatically"].get<bool>());
    EXPECT_EQ(part["fields"]["m_Animation"]["m_FileID"], 2) << "the clip is in the shared assets";
  }
  // Without this flag, a popup that has no Animation component would let the loop's checks pass
  // without running.
  EXPECT_TRUE(animated);
  // Takes each object's first component as its Transform, so the check is that the title's parent
  // transform is the popup's own transform.
  const Json& title = level.at(byName["Achievement Title"]["fields"]["m_Component"][0]["second"]["m_PathID"]);
  EXPECT_EQ(title["fields"]["m_Father"]["m_PathID"], popup["fields"]["m_Component"][0]["second"]["m_PathID"]);
}

TEST(SampleHUDData, BarsAreAnAlphaTestAtTheFillOverARamp) {
  const std::map<int64_t, Json> shared = ById(Doc()["levels"][0]["sharedAssets"]["objects"]);
  int bars = 0;
  for (const auto& [id, object] : shared) {
    if (object["class"] != "GameObject") continue;
    const std::string name = object["fields"]["m_Name"];
    if (name != "HUD Score Bar" && name != "HUD Timer Bar") continue;
    // Counts matching GameObjects across all shared assets; the expected 4 is the two bars in each
    // of the two board prefabs.
    ++bars;
    for (const Json& component : object["fields"]["m_Component"]) {
      const Json& part = shared.at(component["second"]["m_PathID"]);
      if (part["class"] != "MeshRenderer") continue;
      // Only the first material, the first float and the first texture slot are checked, so the
      // order of those entries in the data matters.
      const Json& material = shared.at(part["fields"]["m_Materials"][0]["m_PathID"]);
      const Json& properties = material["fields"]["m_SavedProperties"];
      EXPECT_EQ(properties["m_Floats"][0]["first"]["name"], "_Cutoff") << name;
      const Json& ramp = shared.at(properties["m_TexEnvs"][0]["second"]["m_Texture"]["m_PathID"]);
      const Json& generate = ramp["image"]["generate"];
      EXPECT_EQ(generate["pattern"], "gradient");
      // Index 3 of each gradient colour is alpha: the first colour must be transparent and the
      // second fully opaque.
      EXPECT_EQ(generate["colors"][0][3], 0);
      EXPECT_EQ(generate["colors"][1][3], 255);
      EXPECT_EQ(ramp["image"]["format"], "RGBA32") << "the ramp keeps its alpha";
      const Json& shader = shared.at(material["fields"]["m_Shader"]["m_PathID"]);
      // The shader file path is relative to the sample directory; a missing file leaves the stream
      // empty, so the find below fails.
      std::ifstream in(std::string(KORVO_SOURCE_DIR "/Tools/BundleBuilder/samples/game/") +
                       shader["shaderFile"].get<std::string>());
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_NE(text.str().find("AlphaTest Greater [_Cutoff]"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(bars, 4) << "two in each board";
}

TEST(SampleHUDData, EachEnvironmentLevelIsARoomInItsOwnColours) {
  const Json& doc = Doc();
  size_t listed = 0;
  // Stays 0 if no BuildSettings manager exists; if there are several, the last one wins.
  for (const Json& manager : doc["globalManagers"])
    if (manager["class"] == "BuildSettings") listed = manager["fields"]["levels"].size();
  ASSERT_EQ(doc["levels"].size(), 10u);
  EXPECT_EQ(listed, 10u) << "the build settings list every level";
  std::set<std::string> palettes;
  // Level 0 is skipped; it holds the HUD and the shared assets, while levels 1 to 9 are the rooms.
  for (size_t i = 1; i < 10; ++i) {
    const std::map<int64_t, Json> level = ById(doc["levels"][i]["objects"]);
    int roots = 0, renderers = 0;
    std::string palette;
    for (const auto& [id, object] : level) {
      if (object["class"] == "Material")
        palette += object["fields"]["m_SavedProperties"]["m_Colors"][0]["second"].dump();
      if (object["class"] == "MeshRenderer") ++renderers;
      // A Transform without m_Father is a root, and each level must have exactly one, named
      // Environment.
      if (object["class"] == "Transform" && !object["fields"].contains("m_Father")) {
        ++roots;
        EXPECT_EQ(level.at(object["fields"]["m_GameObject"]["m_PathID"])["fields"]["m_Name"], "Environment");
      }
    }
    EXPECT_EQ(roots, 1) << "level " << i;
    EXPECT_GE(renderers, 4) << "level " << i;
    palettes.insert(palette);
  }
  // Nine distinct strings from nine levels means no two levels share a palette string.
  EXPECT_EQ(palettes.size(), 9u);
}

TEST(SampleHUDData, TheCatalogueNamesEveryAchievementAndBoardOnce) {
  const Json& social = Doc()["social"];
  std::set<std::string> ids, boards;
  for (const Json& entry : social["achievements"]) {
    // The set drops repeats, so an ID set the same size as the 28-entry array shows that every
    // identifier is unique.
    ids.insert(entry["identifier"]);
    EXPECT_FALSE(entry["title"].get<std::string>().empty()) << entry.dump();
  }
  // Leaderboard IDs are only compared as a set, so a repeated categoryId would collapse and go
  // unnoticed.
  for (const Json& entry : social["leaderboards"]) boards.insert(entry["categoryId"]);
  EXPECT_EQ(social["achievements"].size(), 28u);
  EXPECT_EQ(ids.size(), 28u);
  EXPECT_EQ(boards, (std::set<std::string>{"korvo.scores.classic", "korvo.scores.timed", "korvo.scores.survival",
                                           "korvo.scores.endless", "korvo.scores.ar"}));
}

}  // namespace
