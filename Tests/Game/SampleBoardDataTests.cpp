// The sample bundle's board data (Tools/BundleBuilder/samples/game/bundle.json):
// every resource the board loads is listed under its lower-cased path and is
// an object of the expected class in the level's shared assets, the prefabs
// carry their parts, and each special kind's overlay wears its own symbol.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

using Json = nlohmann::json;

struct SampleData {
  std::map<int64_t, Json> shared;    // path id -> object
  std::map<std::string, int64_t> resources;  // container path -> path id
};

SampleData Load() {
  std::ifstream in(KORVO_SOURCE_DIR "/Tools/BundleBuilder/samples/game/bundle.json");
  const Json doc = Json::parse(in);
  SampleData data;
  for (const Json& object : doc["levels"][0]["sharedAssets"]["objects"]) data.shared[object["pathID"]] = object;
  for (const Json& manager : doc["globalManagers"])
    if (manager["class"] == "ResourceManager")
      for (const Json& entry : manager["fields"]["m_Container"]) {
        EXPECT_EQ(entry["second"]["m_FileID"], 2) << entry.dump();  // the level's shared assets
        data.resources[entry["first"]] = entry["second"]["m_PathID"];
      }
  return data;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The classes of a prefab's components.
std::set<std::string> Parts(const SampleData& data, int64_t prefab) {
  std::set<std::string> parts;
  for (const Json& component : data.shared.at(prefab)["fields"]["m_Component"])
    parts.insert(data.shared.at(component["second"]["m_PathID"])["class"]);
  return parts;
}

TEST(SampleBoardData, EveryResourceOfTheBoardIsThere) {
  const SampleData data = Load();
  int materials = 0, backdrops = 0, prefabs = 0, particles = 0, clips = 0, menu = 0;
  for (const auto& [path, id] : data.resources) {
    ASSERT_EQ(data.shared.count(id), 1u) << path;
    EXPECT_EQ(path, Lower(path));
    const std::string kind = data.shared.at(id)["class"];
    if (path.rfind("menu/", 0) == 0 || path.rfind("play/", 0) == 0) {
      ++menu;  // the main menu's prefab, its table cells and kind previews
    } else if (path.rfind("materials/", 0) == 0) {
      EXPECT_EQ(kind, "Material") << path;
      ++materials;
    } else if (path.rfind("backdrops/", 0) == 0) {
      EXPECT_EQ(kind, "Material") << path;
      ++backdrops;
    } else if (path.rfind("sounds/", 0) == 0) {
      EXPECT_EQ(kind, "AudioClip") << path;
      EXPECT_TRUE(data.shared.at(id).contains("audio")) << path << ": synthesised by the builder";
      ++clips;
    } else {
      EXPECT_EQ(kind, "GameObject") << path;
      ++prefabs;
      if (path.rfind("effects/", 0) == 0) {
        const std::set<std::string> parts = Parts(data, id);
        EXPECT_TRUE(parts.count("EllipsoidParticleEmitter") && parts.count("ParticleAnimator") &&
                    parts.count("ParticleRenderer"))
            << path;
        ++particles;
      }
    }
  }
  // 8 tile colours and their low-detail twins, 6 texts, 6 highlights, 9 x 6
  // specials, and the timed kinds' board frame.
  EXPECT_EQ(materials, 16 + 6 + 6 + 54 + 1);
  // The HUD's backdrops, "backdrops/backdrop 0" ... "7".
  EXPECT_EQ(backdrops, 8);
  // Tile, face, body, marker, model, 9 overlays, 6 bursts, 8 special effects,
  // the popup, the HUD's stage and flash prefabs, and the flow's two boards,
  // loader and play screen.
  EXPECT_EQ(prefabs, 5 + 9 + 14 + 1 + 2 + 4);
  // The sound player's 32 effect clips.
  EXPECT_EQ(clips, 32);
  EXPECT_EQ(particles, 14);
  EXPECT_GT(menu, 0);
  ASSERT_EQ(data.resources.count("menu/main menu"), 1u);
  EXPECT_EQ(data.shared.at(data.resources.at("menu/main menu"))["class"], "GameObject");
  for (const char* path : {"board/tile", "board/face", "board/body", "board/marker", "board/model",
                           "materials/tile/green low", "materials/highlight/cyanlit", "materials/bonus/magentagem",
                           "overlays/recolour", "effects/burst yellow", "effects/recolour"})
    EXPECT_EQ(data.resources.count(path), 1u) << path;
  EXPECT_EQ(data.shared.at(data.resources.at("board/tile"))["fields"]["m_Name"], "Tile");
  const std::set<std::string> tile = Parts(data, data.resources.at("board/tile"));
  EXPECT_TRUE(tile.count("MeshRenderer") && tile.count("MonoBehaviour") && tile.count("BoxCollider"))
      << "the tile prefab, picked by the pointer's ray";
  // The popup: its sprite text and script, at scale 0, in the baked font; the
  // six text materials draw the same font's atlas.
  const int64_t popup = data.resources.at("popups/popup");
  int scripts = 0;
  for (const Json& component : data.shared.at(popup)["fields"]["m_Component"]) {
    const Json& part = data.shared.at(component["second"]["m_PathID"]);
    if (part["class"] == "Transform") {
      EXPECT_EQ(part["fields"]["m_LocalScale"]["x"], 0) << "the popup's scale";
    }
    if (part["class"] != "MonoBehaviour") continue;
    ++scripts;
    if (!part["fields"].contains("m_Glyphs")) continue;
    const Json& glyphs = part["fields"]["m_Glyphs"];
    bool baked = false;
    for (const auto& [id, object] : data.shared) {
      if (object["class"] != "Font" || object["bake"]["glyphTable"] != glyphs["m_PathID"]) continue;
      {
        baked = true;
        for (const char* colour : {"red", "blue", "green", "yellow", "cyan", "magenta"}) {
          const Json& text = data.shared.at(data.resources.at(std::string("materials/text/") + colour));
          EXPECT_EQ(text["fields"]["m_SavedProperties"]["m_TexEnvs"][0]["second"]["m_Texture"]["m_PathID"],
                    object["bake"]["texture"])
              << colour;
        }
      }
    }
    EXPECT_TRUE(baked) << "the popup's glyphs come from a baked font";
  }
  EXPECT_EQ(scripts, 2) << "the popup's sprite text and its script";
}

// The special materials of one kind share a symbol texture, and the nine
// kinds wear nine different symbols.
TEST(SampleBoardData, EachSpecialKindWearsItsOwnSymbol) {
  const SampleData data = Load();
  const char* kinds[] = {"band", "ring", "face", "opposite", "all", "corners", "rings", "recolour", "bonus"};
  std::set<std::string> shapes;
  for (const char* kind : kinds) {
    std::set<std::string> own;
    for (const auto& [path, id] : data.resources) {
      if (path.rfind(std::string("materials/") + kind + "/", 0) != 0) continue;
      const Json& envs = data.shared.at(id)["fields"]["m_SavedProperties"]["m_TexEnvs"];
      ASSERT_EQ(envs.size(), 1u) << path;
      const Json& texture = data.shared.at(envs[0]["second"]["m_Texture"]["m_PathID"]);
      own.insert(texture["image"]["generate"]["shape"]);
    }
    ASSERT_EQ(own.size(), 1u) << kind;
    shapes.insert(*own.begin());
  }
  EXPECT_EQ(shapes.size(), 9u);
}

}  // namespace
