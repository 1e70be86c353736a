// The choice of the state a style draws: only states with a live
// background take part, and a disabled GUI falls back to normal (onNormal
// for an "on" control).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/GUI/GUITestClasses.h"

namespace {

class GUIStyleStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGUITestClassesRegistered();
    m_Texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    m_Texture->Reset();
  }
  void TearDown() override {
    if (m_Texture) DestroySingleObject(m_Texture);
    SetGUIEnabled(true);
  }
  // A style whose states named by the letters n h a f N H A F have a background.
  GUIStyle StyleWith(const std::string& states) {
    GUIStyle style;
    const std::string letters = "nhafNHAF";
    for (char c : states) style.m_States[letters.find(c)].background = m_Texture->GetInstanceID();
    return style;
  }
  Texture2D* m_Texture = nullptr;
};

TEST_F(GUIStyleStateTest, TheStateTable) {
  enum { n, h, a, f, N, H, A, F };
  struct Case {
    const char* backgrounds;
    bool hover, active, on, focus, enabled;
    int expected;
  } cases[] = {
      {"", true, true, false, true, true, n},           // nothing usable: normal
      {"h", false, false, false, false, true, n},
      {"h", true, false, false, false, true, h},
      {"n", true, false, false, false, true, n},         // hover without a background
      {"h", false, false, false, true, true, h},         // focus falls back to hover
      {"hf", false, false, false, true, true, f},
      {"hf", true, false, false, true, true, f},         // focus beats hover
      {"haf", true, true, false, true, true, a},         // active beats both
      {"ha", false, true, false, false, true, n},        // active needs hover
      {"ha", true, true, false, false, false, n},        // disabled: normal
      {"NH", true, false, true, false, true, H},
      {"H", true, false, true, false, true, H},
      {"N", true, false, true, false, true, N},
      {"", true, false, true, false, true, n},
      {"NHA", true, true, true, false, false, N},        // disabled "on": onNormal
      {"HA", true, true, true, false, false, n},
      {"NF", false, false, true, true, true, F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backgrounds) + (c.hover ? " hover" : "") + (c.active ? " active" : "") +
                 (c.on ? " on" : "") + (c.focus ? " focus" : "") + (c.enabled ? "" : " disabled"));
    SetGUIEnabled(c.enabled);
    const GUIStyle style = StyleWith(c.backgrounds);
    EXPECT_EQ(style.GetStyleState(c.hover, c.active, c.on, c.focus), c.expected);
  }
}

TEST_F(GUIStyleStateTest, ADestroyedBackgroundIsNotUsable) {
  const GUIStyle style = StyleWith("h");
  EXPECT_EQ(style.GetStyleState(true, false, false, false), GUIStyle::kHover);
  DestroySingleObject(m_Texture);
  m_Texture = nullptr;
  EXPECT_FALSE(style.IsStateUsable(GUIStyle::kHover));
  EXPECT_EQ(style.GetStyleState(true, false, false, false), GUIStyle::kNormal);
}

}  // namespace
