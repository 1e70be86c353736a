// Internal calls of KorvoEngine.GUIStyle: the native cache's birth, its
// refresh from the managed fields, and its release. The finaliser runs on
// the runtime's finaliser thread, so the cache is freed on the main thread
// (MainThreadReleaseQueue).
#include "Runtime/Export/GUIStyleBindings.h"

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

int InstanceIDOf(MonoObject* wrapper) { return wrapper ? GetWrapperFields(wrapper).instanceID : 0; }

void CopyInsets(const MonoRectInsets* from, RectInsets& to) {
  to = RectInsets();
  if (!from) return;
  to.left = from->left;
  to.right = from->right;
  to.top = from->top;
  to.bottom = from->bottom;
}

void DeleteCache(void* cache) { delete static_cast<GUIStyle*>(cache); }

}  // namespace

void GUIStyle_Init(MonoGUIStyle* self) {
  if (self && !self->cache) self->cache = new GUIStyle();
}

void GUIStyle_Cleanup(MonoGUIStyle* self) {
  if (!self || !self->cache) return;
  GUIStyle* cache = self->cache;
  self->cache = nullptr;
  QueueMainThreadRelease(&DeleteCache, cache);
}

void GUIStyle_Internal_ApplyToCache(MonoGUIStyle* self) {
  if (!self) RaiseNullExceptionObject(nullptr);
  GUIStyle* cache = self->cache;
  if (!cache) return;
  for (int i = 0; i < 8; ++i) {
    const MonoStyleAppearance* state = self->states[i];
    cache->m_States[i] = StyleAppearance();
    if (!state) continue;
    cache->m_States[i].background = InstanceIDOf(state->background);
    cache->m_States[i].textColor = state->textColor;
  }
  CopyInsets(self->insets[0], cache->m_Border);
  CopyInsets(self->insets[1], cache->m_Padding);
  CopyInsets(self->insets[2], cache->m_Margin);
  CopyInsets(self->insets[3], cache->m_Overflow);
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

const InternalCall kGUIStyleCalls[] = {
    {"KorvoEngine.GUIStyle::Init", reinterpret_cast<const void*>(&GUIStyle_Init)},
    {"KorvoEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&GUIStyle_Cleanup)},
    {"KorvoEngine.GUIStyle::Internal_ApplyToCache", reinterpret_cast<const void*>(&GUIStyle_Internal_ApplyToCache)},
};

}  // namespace

InternalCallTable GetGUIStyleBindings() { return MakeInternalCallTable(kGUIStyleCalls); }
