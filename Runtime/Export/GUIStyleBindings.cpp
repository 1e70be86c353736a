// Internal calls of KorvoEngine.GUIStyle: the native cache's birth, its
// refresh from the managed fields, and its release. The finaliser runs on
// the runtime's finaliser thread, so the cache is freed on the main thread
// (MainThreadReleaseQueue).
#include "Runtime/Export/GUIStyleBindings.h"

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

// Returns 0 for a null wrapper, otherwise the instance ID stored in the wrapper. The cache
// therefore refers to textures and fonts by ID, never by pointer.
int InstanceIDOf(MonoObject* wrapper) { return wrapper ? GetWrapperFields(wrapper).instanceID : 0; }

// Resets the target to default insets first, so a null managed record leaves defaults in place
// rather than stale values.
void CopyInsets(const MonoRectInsets* from, RectInsets& to) {
  to = RectInsets();
  if (!from) return;
  to.left = from->left;
  to.right = from->right;
  to.top = from->top;
  to.bottom = from->bottom;
}

// The one deleter for caches, used both by TrackManagedRecord and by the main-thread release
// queue.
void DeleteCache(void* cache) { delete static_cast<GUIStyle*>(cache); }

// A view of the managed string's own characters; empty for null.
WideText View(MonoString* text) {
  if (!text) return WideText();
  // The characters are read in place as UTF-16 code units. Their count comes from
  // mono_string_length, not from a terminator.
  return WideText(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text));
}

Texture* Image(MonoObject* image) { return ScriptingObjectTo<Texture>(image); }

// Raises on a null cache, for example when Init never ran or Cleanup has already cleared the
// pointer.
const GUIStyle& Cache(void* cache) {
  if (!cache) RaiseNullExceptionObject(nullptr);
  return *static_cast<const GUIStyle*>(cache);
}

// Every argument except the hover, active, on and focus flags arrives in one record. Text and
// image are converted just before drawing.
void GUIStyle_Internal_Draw(const DrawArguments* a, mono_bool isHover, mono_bool isActive, mono_bool on,
                            mono_bool hasKeyboardFocus) {
  Cache(a->style).Draw(a->position, View(a->text), Image(a->image), isHover, isActive, on, hasKeyboardFocus);
}

// Like Internal_Draw, but also passes the selection range firstPos..lastPos and the cursor and
// selection colors to the cache.
void GUIStyle_Internal_DrawWithTextSelection(const DrawWithTextSelectionArguments* a, mono_bool isHover,
                                             mono_bool isActive, mono_bool on, mono_bool hasKeyboardFocus,
                                             mono_bool drawAsComposition) {
  Cache(a->style).DrawWithTextSelection(a->position, View(a->text), Image(a->image), isHover, isActive, on,
                                        hasKeyboardFocus, drawAsComposition, a->firstPos, a->lastPos,
                                        a->cursorColor, a->selectionColor);
}

// Position and color arrive by pointer and are copied into the call; index is handed to the cache
// as given.
void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* cache, const Rectf* position, MonoString* text,
                                                MonoObject* image, int index, const ColorRGBA* color) {
  Cache(cache).DrawCursor(*position, View(text), Image(image), index, *color);
}

// The size is written through the managed out pointer.
void GUIStyle_Internal_CalcSize(void* cache, MonoString* text, MonoObject* image, Vector2f* size) {
  *size = Cache(cache).CalcSize(View(text), Image(image));
}

// Returns the height the cache computes for the content when it is laid out at the given width.
float GUIStyle_Internal_CalcHeight(void* cache, MonoString* text, MonoObject* image, float width) {
  return Cache(cache).CalcHeight(View(text), Image(image), width);
}

// Both widths are written back through the managed out pointers, which the cache fills by
// reference.
void GUIStyle_Internal_CalcMinMaxWidth(void* cache, MonoString* text, MonoObject* image, float* minWidth,
                                       float* maxWidth) {
  Cache(cache).CalcMinMaxWidth(View(text), Image(image), *minWidth, *maxWidth);
}

// Reads the line height straight from the cache; it raises like every other call when the cache is
// null.
float GUIStyle_Internal_GetLineHeight(void* cache) { return Cache(cache).GetLineHeight(); }

// The pixel position is written through the out pointer.
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* cache, const Rectf* position, MonoString* text,
                                                            MonoObject* image, int index, Vector2f* out) {
  *out = Cache(cache).GetCursorPixelPosition(*position, View(text), Image(image), index);
}

// Converts a point inside position into a character index of text, which is the inverse of
// GetCursorPixelPosition.
int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* cache, const Rectf* position, MonoString* text,
                                                         MonoObject* image, const Vector2f* point) {
  return Cache(cache).GetCursorStringIndex(*position, View(text), Image(image), *point);
}

// A null font argument selects the built-in Arial font, if it exists and derives from Font.
// Otherwise null is passed on.
void GUIStyle_SetDefaultFont(MonoObject* font) {
  Font* chosen = ScriptingObjectTo<Font>(font);
  if (!font) {
    Object* builtin = GetBuiltinFont("Arial.ttf");
    chosen = builtin && builtin->IsDerivedFrom(ClassID(Font)) ? static_cast<Font*>(builtin) : nullptr;
  }
  SetGUIDefaultFont(chosen);
}

// Returns 0 when there is no GUI manager, so callers always get a number.
float GUIStyle_Internal_GetCursorFlashOffset() {
  GUIManager* manager = GetGUIManager();
  return manager ? manager->m_CursorFlashOffset : 0.0f;
}

}  // namespace

// Creates the cache only when none exists yet, so a repeated Init keeps the first cache. The new
// cache is registered together with DeleteCache.
void GUIStyle_Init(MonoGUIStyle* self) {
  if (!self || self->cache) return;
  self->cache = new GUIStyle();
  TrackManagedRecord(&DeleteCache, self->cache);
}

// Clears the pointer before queueing the cache, so later calls through Cache raise instead of
// reaching the cache, and a second Cleanup does nothing. The deletion itself runs on the main
// thread.
void GUIStyle_Cleanup(MonoGUIStyle* self) {
  if (!self || !self->cache) return;
  GUIStyle* cache = self->cache;
  self->cache = nullptr;
  QueueMainThreadRelease(&DeleteCache, cache);
}

// A null self raises, but a style without a cache returns quietly.
void GUIStyle_Internal_ApplyToCache(MonoGUIStyle* self) {
  if (!self) RaiseNullExceptionObject(nullptr);
  GUIStyle* cache = self->cache;
  if (!cache) return;
  // Eight appearance states, matching the array in MonoGUIStyle. Each one is reset first, so a
  // null state record yields a default appearance.
  for (int i = 0; i < 8; ++i) {
    const MonoStyleAppearance* state = self->states[i];
    cache->m_States[i] = StyleAppearance();
    if (!state) continue;
    cache->m_States[i].background = InstanceIDOf(state->background);
    cache->m_States[i].textColor = state->textColor;
  }
  // The insets array is ordered border, padding, margin, overflow.
  CopyInsets(self->insets[0], cache->m_Border);
  CopyInsets(self->insets[1], cache->m_Padding);
  CopyInsets(self->insets[2], cache->m_Margin);
  CopyInsets(self->insets[3], cache->m_Overflow);
  // The font is stored by instance ID, with 0 meaning none.
  cache->m_Font = InstanceIDOf(self->font);
  cache->m_ImagePosition = self->imagePosition;
  cache->m_Alignment = self->alignment;
  cache->m_WordWrap = self->wordWrap;
  cache->m_TextClipping = self->textClipping;
  cache->m_ContentOffset = self->contentOffset;
  cache->m_ClipOffset = self->clipOffset;
  cache->m_FixedWidth = self->fixedWidth;
  cache->m_FixedHeight = self->fixedHeight;
  cache->m_FontSize = self->fontSize;
  cache->m_FontStyle = self->fontStyle;
}

namespace {

// Registered under the managed GUIStyle names, Init and Cleanup included.
const InternalCall kGUIStyleCalls[] = {
    {"KorvoEngine.GUIStyle::Init", SCRIPTING_CALL(GUIStyle_Init)},
    {"KorvoEngine.GUIStyle::Cleanup", SCRIPTING_CALL(GUIStyle_Cleanup)},
    {"KorvoEngine.GUIStyle::Internal_ApplyToCache", SCRIPTING_CALL(GUIStyle_Internal_ApplyToCache)},
    {"KorvoEngine.GUIStyle::SetDefaultFont", SCRIPTING_CALL(GUIStyle_SetDefaultFont)},
    {"KorvoEngine.GUIStyle::Internal_GetLineHeight", SCRIPTING_CALL(GUIStyle_Internal_GetLineHeight)},
    {"KorvoEngine.GUIStyle::Internal_CalcSize", SCRIPTING_CALL(GUIStyle_Internal_CalcSize)},
    {"KorvoEngine.GUIStyle::Internal_CalcHeight", SCRIPTING_CALL(GUIStyle_Internal_CalcHeight)},
    {"KorvoEngine.GUIStyle::Internal_CalcMinMaxWidth",
     SCRIPTING_CALL(GUIStyle_Internal_CalcMinMaxWidth)},
    {"KorvoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
     SCRIPTING_CALL(GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition)},
    {"KorvoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
     SCRIPTING_CALL(GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex)},
    {"KorvoEngine.GUIStyle::Internal_Draw", SCRIPTING_CALL(GUIStyle_Internal_Draw)},
    {"KorvoEngine.GUIStyle::Internal_DrawWithTextSelection",
     SCRIPTING_CALL(GUIStyle_Internal_DrawWithTextSelection)},
    {"KorvoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
     SCRIPTING_CALL(GUIStyle_INTERNAL_CALL_Internal_DrawCursor)},
    {"KorvoEngine.GUIStyle::Internal_GetCursorFlashOffset", SCRIPTING_CALL(GUIStyle_Internal_GetCursorFlashOffset)},
};

}  // namespace

InternalCallTable GetGUIStyleBindings() { return MakeInternalCallTable(kGUIStyleCalls); }
