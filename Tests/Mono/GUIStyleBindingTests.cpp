// GUI styles as scripts make and change them: the native cache a new style
// starts with, the states and inset records re-applying it as they change,
// state assignment copying values, and the copy constructor; and the
// managed records laid out as the native mirrors read them (64-bit).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/GUIStyleBindings.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

class GUIStyleBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("guistyle", "", {})), "");
  }
  // Both argument slots are always passed; methods given one object or none see null in the unused
  // slots.
  MonoObject* Call(const char* method, MonoObject* first = nullptr, MonoObject* second = nullptr) {
    void* arguments[2] = {first, second};
    return CallTestScriptStatic("GUIStyleProbe", method, arguments);
  }
  // Reads the native cache through the managed mirror layout. The cache pointer must be non-null,
  // which ANewStyleAndItsCache asserts before using it.
  static const GUIStyle& Cache(MonoObject* style) { return *reinterpret_cast<MonoGUIStyle*>(style)->cache; }
  static std::string Text(MonoObject* string) {
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }
};

TEST_F(GUIStyleBindingTest, ANewStyleAndItsCache) {
  MonoObject* style = Call("NewStyle");
  ASSERT_NE(style, nullptr);
  ASSERT_NE(reinterpret_cast<MonoGUIStyle*>(style)->cache, nullptr);
  const GUIStyle& cache = Cache(style);
  // Every state of a new cache has no background and a text colour with red 0 and alpha 1.
  for (const StyleAppearance& state : cache.m_States) {
    EXPECT_EQ(state.background, 0);
    EXPECT_EQ(state.textColor.a, 1);
    EXPECT_EQ(state.textColor.r, 0);
  }
  EXPECT_EQ(cache.m_TextClipping, GUIStyle::kClip);
  EXPECT_EQ(cache.m_Padding.left, 0);
  EXPECT_EQ(cache.m_Font, 0);
  EXPECT_EQ(Text(Call("Defaults", style)), "|True|False|0|True|True");
}

TEST_F(GUIStyleBindingTest, ChangesReachTheCacheAtOnce) {
  MonoObject* style = Call("NewStyle");
  Call("SetHoverColor", style);
  // Setting the hover colour moves only the hover state's green to 0.5; the normal state's green
  // stays at 0.
  EXPECT_FLOAT_EQ(Cache(style).m_States[GUIStyle::kHover].textColor.g, 0.5f);
  EXPECT_FLOAT_EQ(Cache(style).m_States[GUIStyle::kNormal].textColor.g, 0);

  MonoObject* source = Call("NewStyle");
  // Style ends with red 1 and green 0 in its normal state while the source's green is 1, so the
  // assignment copied the values rather than sharing the source's state.
  Call("AssignNormal", style, source);
  EXPECT_FLOAT_EQ(Cache(style).m_States[GUIStyle::kNormal].textColor.r, 1);  // the value at assignment
  EXPECT_FLOAT_EQ(Cache(style).m_States[GUIStyle::kNormal].textColor.g, 0);
  EXPECT_FLOAT_EQ(Cache(source).m_States[GUIStyle::kNormal].textColor.g, 1);

  Call("SetInsets", style);
  const GUIStyle& cache = Cache(style);
  EXPECT_EQ(cache.m_Padding.left, 3);
  EXPECT_EQ(cache.m_Border.bottom, 4);
  EXPECT_EQ(cache.m_Overflow.right, 5);
  EXPECT_EQ(cache.m_Overflow.top, 0);  // the assigned record is copied, not adopted
  EXPECT_EQ(cache.m_Margin.left, 0);
  EXPECT_FLOAT_EQ(cache.m_ContentOffset.y, 8);

  // A copy must get its own cache, holding the hover blue of 0.75 and the left padding of 3
  // already applied to style.
  MonoObject* copy = Call("Copy", style);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(reinterpret_cast<MonoGUIStyle*>(copy)->cache, reinterpret_cast<MonoGUIStyle*>(style)->cache);
  EXPECT_FLOAT_EQ(Cache(copy).m_States[GUIStyle::kHover].textColor.b, 0.75f);
  EXPECT_EQ(Cache(copy).m_Padding.left, 3);
  Call("SetHoverColor", copy);  // the copy's states are its own
  // After the copy is changed, its state record at index 1 names the copy as owner, not the style
  // it came from.
  EXPECT_EQ(reinterpret_cast<MonoGUIStyle*>(copy)->states[1]->owner, copy);
}

// A font of 10-pixel glyphs with 16-pixel lines as the default font.
TEST_F(GUIStyleBindingTest, MeasuringThroughTheInternalCalls) {
  // The font covers character codes 32 through 126. Each glyph is 10 pixels wide with a vertical
  // rect 12 high, on 16-pixel lines.
  Font* font = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
  font->Reset();
  font->m_GridFont = false;
  font->m_LineSpacing = 16;
  for (uint32_t c = 32; c < 127; ++c) {
    CharacterInfo info;
    info.index = c;
    info.vert = Rectf{0, 0, 10, -12};
    info.uv = Rectf{0, 0, 0.1f, 0.1f};
    info.width = 10;
    font->m_CharacterRects.push_back(info);
  }
  font->PostLoad(4);
  MonoString* text = mono_string_new(mono_domain_get(), "abc");
  MonoObject* result = Call("Measure", ObjectToScriptingObject(font), reinterpret_cast<MonoObject*>(text));
  ASSERT_NE(result, nullptr);
  // Among the measured values, 30 is three glyphs of 10 pixels for "abc" and 16 is the line
  // spacing.
  EXPECT_EQ(Text(result), "16 30,16 16 30,30 20 2");
  // The default font is cleared and the text generator flushed before the font itself is
  // destroyed.
  SetGUIDefaultFont(nullptr);
  TextMeshGenerator2::Flush();
  DestroyObjectImmediate(font);
}

TEST_F(GUIStyleBindingTest, CleanupQueuesTheReleaseForTheMainThread) {
  MonoObject* style = Call("NewStyle");
  // The count is read before cleanup, so only the release queued by this style is counted.
  const size_t before = GetQueuedMainThreadReleaseCount();
  GUIStyle_Cleanup(reinterpret_cast<MonoGUIStyle*>(style));
  EXPECT_EQ(reinterpret_cast<MonoGUIStyle*>(style)->cache, nullptr);
  EXPECT_EQ(GetQueuedMainThreadReleaseCount(), before + 1);
  // The cache is already null, so the second run queues nothing and the count stays at before + 1.
  GUIStyle_Cleanup(reinterpret_cast<MonoGUIStyle*>(style));  // a second run has nothing to free
  EXPECT_EQ(GetQueuedMainThreadReleaseCount(), before + 1);
  // Applying to a style whose cache is null must return without filling anything.
  GUIStyle_Internal_ApplyToCache(reinterpret_cast<MonoGUIStyle*>(style));  // nothing to fill
  // Runs the queued release so the freed cache does not outlive the test.
  DrainMainThreadReleases();
}

// Compares each managed field's offset from Mono with offsetof on the native mirror struct. A
// reordered field on either side shows up as a mismatch.
TEST_F(GUIStyleBindingTest, ManagedRecordsAreLaidOutAsTheMirrors) {
  MonoImage* image = GetMonoManager()->GetEngineImage();
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* type;
    const char* field;
    size_t offset;
  } cases[] = {
      {"GUIStyle", "m_Ptr", offsetof(MonoGUIStyle, cache)},
      {"GUIStyle", "m_Name", offsetof(MonoGUIStyle, name)},
      {"GUIStyle", "m_Normal", offsetof(MonoGUIStyle, states)},
      {"GUIStyle", "m_OnFocused", offsetof(MonoGUIStyle, states) + 7 * sizeof(void*)},
      {"GUIStyle", "m_Border", offsetof(MonoGUIStyle, insets)},
      {"GUIStyle", "m_Margin", offsetof(MonoGUIStyle, insets) + 2 * sizeof(void*)},
      {"GUIStyle", "m_Overflow", offsetof(MonoGUIStyle, insets) + 3 * sizeof(void*)},
      {"GUIStyle", "m_Font", offsetof(MonoGUIStyle, font)},
      {"GUIStyle", "m_ImagePosition", offsetof(MonoGUIStyle, imagePosition)},
      {"GUIStyle", "m_WordWrap", offsetof(MonoGUIStyle, wordWrap)},
      {"GUIStyle", "m_TextClipping", offsetof(MonoGUIStyle, textClipping)},
      {"GUIStyle", "m_ContentOffset", offsetof(MonoGUIStyle, contentOffset)},
      {"GUIStyle", "m_ClipOffset", offsetof(MonoGUIStyle, clipOffset)},
      {"GUIStyle", "m_FontStyle", offsetof(MonoGUIStyle, fontStyle)},
      {"GUIStyle", "m_StretchHeight", offsetof(MonoGUIStyle, stretchHeight)},
      {"StyleAppearance", "m_Background", offsetof(MonoStyleAppearance, background)},
      {"StyleAppearance", "m_TextColor", offsetof(MonoStyleAppearance, textColor)},
      {"StyleAppearance", "m_Owner", offsetof(MonoStyleAppearance, owner)},
      {"RectInsets", "m_Left", offsetof(MonoRectInsets, left)},
      {"RectInsets", "m_Bottom", offsetof(MonoRectInsets, bottom)},
      {"RectInsets", "m_Owner", offsetof(MonoRectInsets, owner)},
  };
  // Looked up in the KorvoEngine namespace so the nested argument records can be searched inside
  // it.
  MonoClass* style = mono_class_from_name(image, "KorvoEngine", "GUIStyle");
  ASSERT_NE(style, nullptr);
  // Walks GUIStyle's nested types with Mono's iterator and returns the one whose name matches, or
  // null once the walk ends.
  auto nested = [&](const char* name) -> MonoClass* {
    void* iterator = nullptr;
    while (MonoClass* inner = mono_class_get_nested_types(style, &iterator))
      if (std::string(mono_class_get_name(inner)) == name) return inner;
    return nullptr;
  };
  // Fields of value types are counted from the object header too.
  const size_t header = sizeof(MonoObject);
  // Nested argument records are checked first, each offset shifted by the object header size.
  const Case records[] = {
      {"Internal_DrawArguments", "image", header + offsetof(DrawArguments, image)},
      {"Internal_DrawArguments", "style", header + offsetof(DrawArguments, style)},
      {"Internal_DrawArguments", "position", header + offsetof(DrawArguments, position)},
      {"Internal_DrawWithTextSelectionArguments", "position",
       header + offsetof(DrawWithTextSelectionArguments, position)},
      {"Internal_DrawWithTextSelectionArguments", "lastPos", header + offsetof(DrawWithTextSelectionArguments, lastPos)},
      {"Internal_DrawWithTextSelectionArguments", "selectionColor",
       header + offsetof(DrawWithTextSelectionArguments, selectionColor)},
  };
  for (const Case& c : records) {
    // An argument record that is not nested in GUIStyle fails here with its type name.
    MonoClass* klass = nested(c.type);
    ASSERT_NE(klass, nullptr) << c.type;
    MonoClassField* field = mono_class_get_field_from_name(klass, c.field);
    ASSERT_NE(field, nullptr) << c.type << "." << c.field;
    EXPECT_EQ(mono_field_get_offset(field), c.offset) << c.type << "." << c.field;
  }
  for (const Case& c : cases) {
    // Top-level types are found by namespace and name, unlike the nested records above.
    MonoClass* klass = mono_class_from_name(image, "KorvoEngine", c.type);
    ASSERT_NE(klass, nullptr) << c.type;
    MonoClassField* field = mono_class_get_field_from_name(klass, c.field);
    ASSERT_NE(field, nullptr) << c.type << "." << c.field;
    EXPECT_EQ(mono_field_get_offset(field), c.offset) << c.type << "." << c.field;
  }
}

}  // namespace
