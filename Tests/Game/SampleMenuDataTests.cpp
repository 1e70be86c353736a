// The sample bundle's main-menu data (written into
// Tools/BundleBuilder/samples/game/bundle.json by samples/menu_prefab.py):
// the prefab's hierarchy holds the objects the menu scripts look up by name,
// each page lists its own buttons, sliders and toggles, every caption and
// cell draws from a font whose glyph table is in the file, and every page
// can release the menu's ready flag when it is shown (or the menu locks).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

struct Menu {
  std::map<int64_t, Json> shared;                // path id -> object
  std::map<std::string, int64_t> resources;      // container path -> path id
};

const Menu& Data() {
  static const Menu menu = [] {
    std::ifstream in(KORVO_SOURCE_DIR "/Tools/BundleBuilder/samples/game/bundle.json");
    const Json doc = Json::parse(in);
    Menu m;
    for (const Json& object : doc["levels"][0]["sharedAssets"]["objects"]) m.shared[object["pathID"]] = object;
    for (const Json& manager : doc["globalManagers"])
      if (manager["class"] == "ResourceManager")
        for (const Json& entry : manager["fields"]["m_Container"]) m.resources[entry["first"]] = entry["second"]["m_PathID"];
    return m;
  }();
  return menu;
}

const Json& At(int64_t id) {
  const auto found = Data().shared.find(id);
  if (found == Data().shared.end()) throw std::runtime_error("no object " + std::to_string(id));
  return found->second;
}

int64_t Id(const Json& ref) { return ref["m_PathID"]; }

// The class a behaviour's script names, or the component's own class.
std::string ClassOf(int64_t component) {
  const Json& object = At(component);
  if (object["class"] != "MonoBehaviour") return object["class"];
  return At(Id(object["fields"]["m_Script"]))["fields"]["m_ClassName"];
}

struct Node {
  std::string name;
  int64_t go = 0;
  std::map<std::string, int64_t> parts;  // class -> component
  std::vector<Node> children;
  const Node* Child(const std::string& n) const {
    for (const Node& c : children)
      if (c.name == n) return &c;
    return nullptr;
  }
};

Node Read(int64_t go) {
  Node node;
  node.go = go;
  const Json& fields = At(go)["fields"];
  node.name = fields["m_Name"];
  int64_t transform = 0;
  for (const Json& component : fields["m_Component"]) {
    const int64_t id = Id(component["second"]);
    node.parts[ClassOf(id)] = id;
    if (component["first"] == 4) transform = id;
  }
  for (const Json& child : At(transform)["fields"]["m_Children"]) {
    const Json& t = At(Id(child));
    EXPECT_EQ(Id(t["fields"]["m_Father"]), transform) << node.name;
    node.children.push_back(Read(Id(t["fields"]["m_GameObject"])));
  }
  return node;
}

// The game objects of a page's list of behaviours.
std::set<int64_t> Owners(const Json& list) {
  std::set<int64_t> owners;
  for (const Json& ref : list) owners.insert(Id(At(Id(ref))["fields"]["m_GameObject"]));
  return owners;
}

const char* const kPages[] = {"MenuTitle", "MenuKind", "MenuLinks", "MenuScores", "MenuHelp", "MenuStart", "MenuOptions"};

TEST(SampleMenuData, ThePrefabHoldsThePagesAndTheObjectsLookedUpByName) {
  ASSERT_EQ(Data().resources.count("menu/main menu"), 1u);
  const Node root = Read(Data().resources.at("menu/main menu"));
  EXPECT_EQ(root.parts.count("CMainMenu"), 1u);
  for (const char* name : {"Score Table", "Recalibrate", "Kind Preview"}) EXPECT_NE(root.Child(name), nullptr) << name;
  EXPECT_EQ(root.Child("Score Table")->parts.count("CMenuScoreTable"), 1u);
  for (const char* page : kPages) {
    const Node* node = root.Child(page);
    ASSERT_NE(node, nullptr) << page;
    ASSERT_EQ(node->parts.count("CMenuPage"), 1u) << page;
    const Json& fields = At(node->parts.at("CMenuPage"))["fields"];
    // Each list names behaviours of this page's own children, of the right class.
    const std::pair<const char*, const char*> lists[] = {
        {"m_Buttons", "CMenuButton"}, {"m_Sliders", "CMenuSlider"}, {"m_Toggles", "CMenuToggle"}, {"m_Items", "CMenuPageItem"}};
    for (const auto& [list, cls] : lists) {
      for (const Json& ref : fields[list]) EXPECT_EQ(ClassOf(Id(ref)), cls) << page << " " << list;
      std::set<int64_t> children;
      for (const Node& c : node->children)
        if (c.parts.count(cls)) children.insert(c.go);
      EXPECT_EQ(Owners(fields[list]), children) << page << " " << list;
    }
  }
  const Node& options = *root.Child("MenuOptions");
  for (const char* name : {"Music Slider", "Effects Slider", "Sensitivity"}) {
    const Node* slider = options.Child(name);
    ASSERT_NE(slider, nullptr) << name;
    EXPECT_TRUE(slider->parts.count("UISlider") && slider->parts.count("CMenuSlider")) << name;
  }
  ASSERT_NE(options.Child("Low Detail"), nullptr);
  EXPECT_EQ(options.Child("Low Detail")->parts.count("UIToggle"), 1u);
  // The device-limited kind is a two-state toggle the menu switches off.
  EXPECT_EQ(root.Child("MenuTitle")->Child("Kind AR")->parts.count("UIToggle"), 1u);
}

// A page's showing step releases the ready flag through the subjects the
// page script accepts: a move of "Back" on any page, any move on page 1,
// any scale off page 1 (the title's decoration item).
TEST(SampleMenuData, EveryPageCanReleaseTheReadyFlag) {
  const Node root = Read(Data().resources.at("menu/main menu"));
  for (int page = 0; page < 7; ++page) {
    const Node& node = *root.Child(kPages[page]);
    const Json& fields = At(node.parts.at("CMenuPage"))["fields"];
    const bool back = node.Child("Back") != nullptr && node.Child("Back")->parts.count("CMenuButton");
    const bool item = !fields["m_Items"].empty();
    const bool anyButton = !fields["m_Buttons"].empty();
    EXPECT_TRUE(back || (page == 1 && anyButton) || (page != 1 && item)) << kPages[page];
  }
}

TEST(SampleMenuData, CaptionsAndCellsDrawFromABakedGlyphTable) {
  int captions = 0;
  std::vector<int64_t> texts;
  for (const auto& [id, object] : Data().shared)
    if (object["class"] == "MonoBehaviour" && ClassOf(id) == "UISpriteText" && id >= 6000 && id <= 6999) texts.push_back(id);
  for (int64_t id : texts) {
    const Json& fields = At(id)["fields"];
    const int64_t glyphs = Id(fields["m_Glyphs"]);
    // The glyph table and the material are the font bake's output: a font
    // in the file names both.
    const Json* bake = nullptr;
    for (const auto& [fid, object] : Data().shared)
      if (object["class"] == "Font" && object.contains("bake") && object["bake"].value("glyphTable", 0) == glyphs)
        bake = &object["bake"];
    ASSERT_NE(bake, nullptr) << "sprite text " << id;
    EXPECT_EQ((*bake)["material"], Id(fields["m_Material"])) << "sprite text " << id;
    if (fields.contains("m_Text")) ++captions;
  }
  EXPECT_GE(captions, 30);  // every button, slider and toggle of the seven pages
  for (const char* cell : {"menu/rank cell", "menu/name cell", "menu/score cell", "play/rank cell", "play/name cell",
                           "play/score cell"}) {
    ASSERT_EQ(Data().resources.count(cell), 1u) << cell;
    EXPECT_EQ(Read(Data().resources.at(cell)).parts.count("UISpriteText"), 1u) << cell;
  }
  for (const char* kind : {"menu/kind classic", "menu/kind timed", "menu/kind moves", "menu/kind zen", "menu/kind ar"})
    EXPECT_EQ(At(Data().resources.at(kind))["class"], "Material") << kind;
}

}  // namespace
