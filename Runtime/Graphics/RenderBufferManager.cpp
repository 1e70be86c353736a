/*
 * Pools temporary render textures by instance id, using a set of ids that are handed out and a
 * list of released ids stamped with their release frame. GetTempBuffer reuses the first exact
 * match from the list before creating a texture. ReleaseTempBuffer moves an id from the set to the
 * list's end, and GarbageCollect, run once per frame, destroys entries that aged out. Each
 * container draws its nodes from its own pool.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Graphics/RenderTargetHost.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// A buffer released at frame F survives the collections up to F + 15.
constexpr int kMaxUnusedFrames = 15;
constexpr size_t kPoolBubbleSize = 0x8000;
// One list node: two links and the entry; one set node: the tree links, the
// colour and the id.
constexpr size_t kListNodeSize = 2 * sizeof(void*) + 2 * sizeof(int);
constexpr size_t kSetNodeSize = 4 * sizeof(void*) + sizeof(void*);

// InitRenderBufferManager and CleanupRenderBufferManager both test this pointer first, so repeated
// calls do nothing extra.
std::unique_ptr<RenderBufferManager>& GlobalManager() {
  static std::unique_ptr<RenderBufferManager> manager;
  return manager;
}

// Looked up on each use, so a texture destroyed elsewhere gives null, not a dangling pointer.
RenderTexture* FindRenderTexture(int instanceID) {
  Object* object = InstanceIDToObject(instanceID);
  return object && object->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyRenderTexture(int instanceID) {
  if (RenderTexture* texture = FindRenderTexture(instanceID)) DestroySingleObject(texture);
}

}  // namespace

// The pools are declared before the containers, so they already exist when the containers'
// allocators are bound to them.
RenderBufferManager::RenderBufferManager()
    : m_FreeListPool(new MemoryPool(false, "mempoolalloc", kListNodeSize, kPoolBubbleSize)),
      m_TakenPool(new MemoryPool(false, "mempoolalloc", kSetNodeSize, kPoolBubbleSize)),
      m_FreeList(RemapperPoolAllocator<FreeEntry>(m_FreeListPool.get())),
      m_Taken(std::less<int>(), RemapperPoolAllocator<int>(m_TakenPool.get())) {}

RenderBufferManager::~RenderBufferManager() {
  // The containers give their nodes back before the pools go.
  m_FreeList.clear();
  m_Taken.clear();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cube) {
  // Resolved before matching, so a pooled buffer made with the device format matches a later
  // default request.
  if (colorFormat == kRTFormatDefault) colorFormat = GetGfxDevice().GetDefaultRTFormat();
  if (width > 0 && height > 0) {
    if (cube && !(IsPowerOfTwo(width) && width == height)) return nullptr;
  } else {
    if (cube) return nullptr;
    Rectf rect;
    if (!GetRenderTargetHost().GetCurrentCameraPixelRect(rect)) return nullptr;
    // Rounds to the nearest pixel: a 639.6-wide camera rect gives 640.
    if (width == -1) width = static_cast<int>(static_cast<unsigned>(rect.width + 0.5f));
    if (height == -1) height = static_cast<int>(static_cast<unsigned>(rect.height + 0.5f));
  }

  // Entries are appended on release, so the first match is the oldest. Entries whose texture is
  // gone are skipped and left for GarbageCollect.
  for (FreeList::iterator it = m_FreeList.begin(); it != m_FreeList.end(); ++it) {
    RenderTexture* texture = FindRenderTexture(it->textureID);
    if (!texture || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
        texture->GetIsCubemap() != cube || texture->GetWidth() != width || texture->GetHeight() != height)
      continue;
    // The id is recorded before the erase, and the loop returns at once, so the invalidated
    // iterator is never advanced.
    m_Taken.insert(it->textureID);
    m_FreeList.erase(it);
    // Sampler settings changed by the previous user are reset, back to wrap mode 1.
    texture->GetSettings().Reset();
    texture->GetSettings().m_WrapMode = 1;
    return texture;
  }

  ++m_CreatedCount;
  RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
  if (!texture) return nullptr;
  texture->Reset();
  texture->SetHideFlags(4);
  texture->SetName(Format("TempBuffer %d", m_CreatedCount).c_str());
  texture->SetWidth(width);
  texture->SetHeight(height);
  texture->SetColorFormat(colorFormat);
  texture->SetDepthFormat(depthFormat);
  texture->SetIsCubemap(cube);
  texture->PostLoad(4);
  m_Taken.insert(texture->GetInstanceID());
  return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture) {
  if (!texture) return;
  // Only taken ids are accepted, so a second release of the same buffer is reported.
  TakenSet::iterator it = m_Taken.find(texture->GetInstanceID());
  if (it == m_Taken.end()) {
    ErrorStringObject(
        "Attempting to release RenderTexture that were not "
        "gotten as a temp buffer",
        texture);
    return;
  }
  m_Taken.erase(it);
  m_FreeList.push_back(FreeEntry{m_FrameCounter, texture->GetInstanceID()});
}

void RenderBufferManager::GarbageCollect() {
  ++m_FrameCounter;
  for (FreeList::iterator it = m_FreeList.begin(); it != m_FreeList.end();) {
    // Example: an entry released at frame 3 is kept through counter 18 and destroyed at 19, since
    // 19 - 3 = 16 > 15. An entry whose release frame is ahead of the counter is destroyed too.
    if (m_FrameCounter - it->releaseFrame > kMaxUnusedFrames || m_FrameCounter < it->releaseFrame) {
      DestroyRenderTexture(it->textureID);
      it = m_FreeList.erase(it);
    } else {
      ++it;
    }
  }
}

void RenderBufferManager::Cleanup() {
  for (int id : m_Taken) DestroyRenderTexture(id);
  m_Taken.clear();
  for (const FreeEntry& entry : m_FreeList) DestroyRenderTexture(entry.textureID);
  m_FreeList.clear();
}

void InitRenderBufferManager() {
  if (!GlobalManager()) GlobalManager().reset(new RenderBufferManager);
}

void CleanupRenderBufferManager() {
  if (!GlobalManager()) return;
  GlobalManager()->Cleanup();
  GlobalManager().reset();
}

RenderBufferManager* GetRenderBufferManager() { return GlobalManager().get(); }
