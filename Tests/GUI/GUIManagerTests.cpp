// The GUI manager's delivery, through recording stand-ins for script
// objects and for the managed GUI calls: the orders of the input and
// repaint passes for several depth layouts, where the windows come, the
// stop on use, keyboard focus and the mouse-used rules, tab searches, the
// repaint template, scripts leaving during a walk; the control-id lists and
// the event record.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIState.h"

namespace {

std::vector<std::string> gTrace;

// Short names for the trace entries; any type not listed reads "other".
const char* TypeName(int type) {
  switch (type) {
    case GUIInputEvent::kMouseDown: return "down";
    case GUIInputEvent::kMouseUp: return "up";
    case GUIInputEvent::kKeyDown: return "key";
    case GUIInputEvent::kRepaint: return "repaint";
    case GUIInputEvent::kLayout: return "layout";
    default: return "other";
  }
}

class RecordingScript : public GUIScriptParticipant {
 public:
  RecordingScript(GUIManager& manager, const char* name, int id, int depth = 0, bool layout = true)
      : m_Manager(manager), m_Name(name), m_ID(id), depth(depth), useLayout(layout) {}
  int GetGUIInstanceID() const override { return m_ID; }
  bool GetUseGUILayout() const override { return useLayout; }
  bool DoGUI(const GUIInputEvent& event, int layout, int, int drawWindows, int) override {
    std::string entry = m_Name + ":" + TypeName(event.type);
    if (drawWindows) entry += "+w";
    if (!layout) entry += "(nolayout)";
    gTrace.push_back(entry);
    if (event.type == GUIInputEvent::kLayout) {
      // The manager reads the depth each script sets here to order the later passes.
      m_Manager.m_Depth = depth;
      if (takesKeyboard) m_Manager.m_HasKeyboardControl = true;
      // Removes a script during the walk, to check that the walk skips it.
      if (leaving) m_Manager.RemoveGUIScript(*leaving);
      return false;
    }
    // Marks the mouse used from inside the repaint, the only pass in which SetMouseUsed(true) is
    // shown to take effect.
    if (event.type == GUIInputEvent::kRepaint && marksMouse) m_Manager.SetMouseUsed(true);
    return usesType == event.type;
  }
  GUIManager& m_Manager;
  std::string m_Name;
  int m_ID;
  int depth;
  bool useLayout;
  // -1 matches no event type, so by default the script uses nothing.
  int usesType = -1;
  bool takesKeyboard = false;
  bool marksMouse = false;
  RecordingScript* leaving = nullptr;
};

class RecordingManagedHost : public GUIManagedHost {
 public:
  bool RunWindowsGUI(const GUIInputEvent& event) override {
    gTrace.push_back(std::string("W:") + TypeName(event.type));
    return windowsUse == event.type;
  }
  void BeginTabControlSearch() override { gTrace.push_back("tab-begin"); }
  void EndTabControlSearch(int direction) override { gTrace.push_back("tab-end " + std::to_string(direction)); }
  void SetKeyboardControl(int id) override { gTrace.push_back("keyboard " + std::to_string(id)); }
  int windowsUse = -1;
};

class GUIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTrace.clear();
    // The manager's managed calls go through this host. TearDown unsets it, so no test leaves the
    // manager pointing at this fixture's host.
    SetGUIManagedHost(&host);
  }
  void TearDown() override { SetGUIManagedHost(nullptr); }
  std::vector<std::string> Deliver(int type, int character = 0, int modifiers = 0) {
    gTrace.clear();
    GUIInputEvent event;
    event.type = type;
    event.character = static_cast<uint16_t>(character);
    event.modifiers = modifiers;
    // Queuing alone delivers nothing; delivery happens in ProcessQueuedEvents.
    manager.QueueEvent(event);
    manager.ProcessQueuedEvents();
    return gTrace;
  }
  std::vector<std::string> Repaint() {
    gTrace.clear();
    manager.Repaint();
    return gTrace;
  }
  GUIManager manager;
  RecordingManagedHost host;
};

typedef std::vector<std::string> Trace;

TEST_F(GUIManagerTest, DeliveryOrdersByDepth) {
  // Layout runs in join order, and the last script to lay out is asked to draw windows. In every
  // case one script carries +w in both later passes. Input runs from the smallest depth up, with W
  // just before that script, and ends with "keyboard 0" because nobody used the MouseDown. Repaint
  // runs W first, then from the largest depth down.
  struct Case {
    const char* what;
    std::vector<int> depths;  // of scripts a, b, c in join order
    Trace input, repaint;
  } cases[] = {
      {"depths 5 and -2",
       {5, -2},
       {"W:layout", "a:layout", "b:layout+w", "b:down", "W:down", "a:down+w", "keyboard 0"},
       {"W:layout", "a:layout", "b:layout+w", "W:repaint", "a:repaint+w", "b:repaint"}},
      {"all at depth 0",
       {0, 0, 0},
       {"W:layout", "a:layout", "b:layout", "c:layout+w", "a:down", "b:down", "W:down", "c:down+w", "keyboard 0"},
       {"W:layout", "a:layout", "b:layout", "c:layout+w", "W:repaint", "c:repaint+w", "b:repaint", "a:repaint"}},
      {"all positive",
       {3, 1, 2},
       {"W:layout", "a:layout", "b:layout", "c:layout+w", "W:down", "b:down+w", "c:down", "a:down", "keyboard 0"},
       {"W:layout", "a:layout", "b:layout", "c:layout+w", "W:repaint", "a:repaint", "c:repaint", "b:repaint+w"}},
  };
  const char* names[] = {"a", "b", "c"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<RecordingScript>> scripts;
    for (size_t i = 0; i < c.depths.size(); ++i) {
      scripts.emplace_back(new RecordingScript(manager, names[i], int(i) + 10, c.depths[i]));
      manager.AddGUIScript(*scripts.back());
    }
    EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), c.input);
    EXPECT_EQ(Repaint(), c.repaint);
    // Scripts are removed so each case starts with an empty manager.
    for (auto& script : scripts) manager.RemoveGUIScript(*script);
  }
}

TEST_F(GUIManagerTest, TheFirstScriptToUseAnInputEventStopsTheWalk) {
  RecordingScript front(manager, "a", 1, -2), back(manager, "b", 2, 5);
  manager.AddGUIScript(back);
  manager.AddGUIScript(front);
  front.usesType = GUIInputEvent::kMouseUp;
  // a (depth -2) comes first in input order, and using the event ends the walk at a:up: W and b
  // are never reached.
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseUp), (Trace{"W:layout", "b:layout", "a:layout+w", "a:up"}));
  EXPECT_TRUE(manager.m_MouseUsed);
  // The windows can take it too, before any script of positive depth.
  front.usesType = -1;
  host.windowsUse = GUIInputEvent::kMouseUp;
  // No script of negative depth uses it now, so W gets it next and takes it; b, at positive depth,
  // is not reached.
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseUp), (Trace{"W:layout", "b:layout", "a:layout+w", "a:up", "W:up"}));
  // The repaint goes to everyone and clears the flag.
  Repaint();
  EXPECT_FALSE(manager.m_MouseUsed);
}

TEST_F(GUIManagerTest, ScriptsWithoutLayoutGetTheEventOnceInJoinOrder) {
  RecordingScript a(manager, "a", 1, 7, false), b(manager, "b", 2, -3, false);
  manager.AddGUIScript(a);
  manager.AddGUIScript(b);
  a.usesType = GUIInputEvent::kMouseDown;
  // Without layout there is no layout or windows pass. Each script gets the event once in join
  // order whatever its depth, and a's use does not stop b.
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), (Trace{"a:down(nolayout)", "b:down(nolayout)"}));
  EXPECT_EQ(Repaint(), (Trace{"a:repaint(nolayout)", "b:repaint(nolayout)"}));
}

TEST_F(GUIManagerTest, KeyboardFocusAndTheMouseUsedFlag) {
  RecordingScript a(manager, "a", 1, 4), b(manager, "b", 2, 1);
  manager.AddGUIScript(a);
  manager.AddGUIScript(b);
  // An owner that is not among the scripts: the one of smallest depth.
  manager.m_KeyboardScriptInstanceID = 99;
  const Trace down = Deliver(GUIInputEvent::kMouseDown);
  EXPECT_EQ(manager.m_KeyboardScriptInstanceID, 2);
  // A MouseDown nobody used drops keyboard control.
  EXPECT_EQ(down.back(), "keyboard 0");
  a.usesType = GUIInputEvent::kMouseDown;
  // a uses it, so a's call ends the trace and keyboard control is not dropped.
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown).back(), "a:down");
  EXPECT_TRUE(manager.m_MouseUsed);
  // Outside the repaint the managed side cannot set the flag; in it, a
  // control under the mouse can.
  manager.SetMouseUsed(false);
  EXPECT_TRUE(manager.m_MouseUsed);
  b.marksMouse = true;
  Repaint();
  EXPECT_TRUE(manager.m_MouseUsed);
  b.marksMouse = false;
  Repaint();
  // A repaint in which no script marks the mouse clears the flag.
  EXPECT_FALSE(manager.m_MouseUsed);
  // The depth order keeps who had keyboard control.
  a.takesKeyboard = true;
  Repaint();
  ASSERT_EQ(manager.GetDepthOrder().size(), 2u);
  // The depth order is ascending, so b (1) comes before a (4) and a sits at index 1.
  EXPECT_EQ(manager.GetDepthOrder()[1].instanceID, 1);
  EXPECT_TRUE(manager.GetDepthOrder()[1].hadKeyboardControl);
  EXPECT_FALSE(manager.GetDepthOrder()[0].hadKeyboardControl);
}

TEST_F(GUIManagerTest, TabSearches) {
  RecordingScript a(manager, "a", 1);
  manager.AddGUIScript(a);
  // A tab (9) nobody uses searches forward; modifier 1 turns the direction to -1, and character 25
  // with modifier 1 does too. A used tab still starts the search, but the trace ends at a's key.
  // Any other character starts no search.
  struct Case {
    int character, modifiers;
    bool used;
    const char* first;
    const char* last;
  } cases[] = {
      {9, 0, false, "tab-begin", "tab-end 1"},
      {25, 1, false, "tab-begin", "tab-end -1"},
      {9, 1, false, "tab-begin", "tab-end -1"},
      {9, 0, true, "tab-begin", "a:key+w"},
      {'x', 0, false, "W:layout", "a:key+w"},
  };
  for (const Case& c : cases) {
    a.usesType = c.used ? GUIInputEvent::kKeyDown : -1;
    const Trace trace = Deliver(GUIInputEvent::kKeyDown, c.character, c.modifiers);
    EXPECT_EQ(trace.front(), c.first) << c.character;
    EXPECT_EQ(trace.back(), c.last) << c.character;
  }
}

TEST_F(GUIManagerTest, QueueRulesAndTheRepaintTemplate) {
  RecordingScript a(manager, "a", 1);
  manager.AddGUIScript(a);
  GUIInputEvent move;
  move.type = GUIInputEvent::kMouseMove;
  move.mousePositionX = 30;
  move.mousePositionY = 40;
  // Neither event is queued: the move becomes the last event, and a default-constructed event is
  // dropped.
  manager.QueueEvent(move);
  GUIInputEvent ignored;
  manager.QueueEvent(ignored);
  EXPECT_EQ(manager.GetQueuedEventCount(), 0u);
  EXPECT_EQ(manager.GetLastEvent().mousePositionX, 30);
  struct PositionProbe : GUIManagedHost {
    bool RunWindowsGUI(const GUIInputEvent& event) override {
      if (event.type == GUIInputEvent::kRepaint) x = event.mousePositionX;
      return false;
    }
    float x = -1;
  } probe;
  SetGUIManagedHost(&probe);
  manager.Repaint();
  // The repaint event is built from the last event, so it carries the move's x of 30.
  EXPECT_EQ(probe.x, 30);
  SetGUIManagedHost(&host);
  // Without scripts nothing is delivered and the mouse reads unused.
  manager.RemoveGUIScript(a);
  manager.m_MouseUsed = true;
  EXPECT_TRUE(Deliver(GUIInputEvent::kMouseDown).empty());
  EXPECT_FALSE(manager.m_MouseUsed);
}

TEST_F(GUIManagerTest, AScriptLeavingDuringTheWalkIsSkipped) {
  RecordingScript a(manager, "a", 1, 0), b(manager, "b", 2, 1), c(manager, "c", 3, 2);
  manager.AddGUIScript(a);
  manager.AddGUIScript(b);
  manager.AddGUIScript(c);
  a.leaving = &b;
  // a removes b during layout, so b is missing from layout and from every later pass.
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown),
            (Trace{"W:layout", "a:layout", "c:layout", "a:down", "W:down", "c:down+w", "keyboard 0"}));
  // Layout passes that remove the script being run are survived too.
  a.leaving = &a;
  // On this delivery a removes itself during its own layout call.
  Deliver(GUIInputEvent::kMouseDown);
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown).size(), 5u);  // W, c layout, W, c, keyboard
}

TEST(ControlIDListTest, HintsGiveTheSameIdsAfterAReset) {
  ControlIDList list;
  // New ids are handed out in order, starting from the GUI state's next control id.
  const int first = GetGUIState().nextControlID;
  const int ids[3] = {list.CalculateNextFromHintList(7), list.CalculateNextFromHintList(7),
                      list.CalculateNextFromHintList(9)};
  EXPECT_EQ(ids[0], first);
  EXPECT_EQ(ids[1], first + 1);
  EXPECT_EQ(ids[2], first + 2);
  // The list remembers each hint with its id, so after ResetIdx the same hints in the same order
  // give back the same ids.
  list.ResetIdx();
  EXPECT_EQ(list.CalculateNextFromHintList(7), ids[0]);
  EXPECT_EQ(list.CalculateNextFromHintList(7), ids[1]);
  EXPECT_EQ(list.CalculateNextFromHintList(9), ids[2]);
  // A hint that has no entry past the cursor gets a new id.
  EXPECT_EQ(list.CalculateNextFromHintList(7), first + 3);
  list.ResetIdx();
  // Skipping to the third id puts the cursor at index 2. An id that is not in the list leaves the
  // cursor where it was.
  list.SkipToControlID(ids[2]);
  EXPECT_EQ(list.GetCursor(), 2);
  list.SkipToControlID(12345);
  EXPECT_EQ(list.GetCursor(), 2);
}

TEST(GUIInputEventTest, LayoutAndOwnedCommandName) {
  // The managed Event's instance data on 64-bit.
  static_assert(sizeof(void*) != 8 || sizeof(GUIInputEvent) == 48, "GUIInputEvent size");
  // Each offset is pinned, so reordering fields or changing padding fails here.
  EXPECT_EQ(offsetof(GUIInputEvent, mousePositionX), 4u);
  EXPECT_EQ(offsetof(GUIInputEvent, deltaX), 12u);
  EXPECT_EQ(offsetof(GUIInputEvent, button), 20u);
  EXPECT_EQ(offsetof(GUIInputEvent, modifiers), 24u);
  EXPECT_EQ(offsetof(GUIInputEvent, pressure), 28u);
  EXPECT_EQ(offsetof(GUIInputEvent, clickCount), 32u);
  EXPECT_EQ(offsetof(GUIInputEvent, character), 36u);
  EXPECT_EQ(offsetof(GUIInputEvent, keyCode), 38u);
  EXPECT_EQ(offsetof(GUIInputEvent, commandName), 40u);
  GUIInputEvent event;
  EXPECT_EQ(event.type, GUIInputEvent::kIgnore);
  event.SetCommandName("Copy");
  // The copy duplicates the command name into its own storage: a different pointer with the same
  // text.
  GUIInputEvent copy = event;
  ASSERT_NE(copy.commandName, nullptr);
  EXPECT_NE(copy.commandName, event.commandName);
  EXPECT_STREQ(copy.commandName, "Copy");
  // Assigning a default-constructed event leaves no command name.
  copy = GUIInputEvent();
  EXPECT_EQ(copy.commandName, nullptr);
  copy = event;
  const GUIInputEvent& same = copy;
  // Self-assignment through a reference keeps the name intact.
  copy = same;
  EXPECT_STREQ(copy.commandName, "Copy");
}

}  // namespace
