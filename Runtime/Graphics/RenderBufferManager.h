#pragma once
// The pool of temporary render textures that image effects, camera depth
// textures and scripts take every frame: handed out by description, taken
// back, kept for reuse and destroyed once nobody asked for them during 15
// frames. One global manager from engine initialisation to shutdown. Main
// thread only.
#include <list>
#include <memory>
#include <set>

#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Utilities/MemoryPool.h"

class RenderTexture;

class RenderBufferManager {
 public:
  RenderBufferManager();
  ~RenderBufferManager();
  RenderBufferManager(const RenderBufferManager&) = delete;
  RenderBufferManager& operator=(const RenderBufferManager&) = delete;

  // A released buffer of the same description (the oldest first) or a new
  // one named "TempBuffer <n>"; its surfaces are made at first use. Width or
  // height -1 is the current camera's pixel size. Null for a cube request
  // that is not a square power of two, and for the camera size without a
  // current camera. Colour format 7 is the current target's format.
  RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cube);
  // Takes a buffer back for reuse (keeping its surfaces); a texture that was
  // not handed out is reported and left alone.
  void ReleaseTempBuffer(RenderTexture* texture);
  // Advances the frame and destroys the free buffers released more than 15
  // frames ago.
  void GarbageCollect();
  // Destroys every buffer, taken or free.
  void Cleanup();

  int GetCreatedCount() const { return m_CreatedCount; }
  int GetFrameCounter() const { return m_FrameCounter; }
  size_t GetFreeCount() const { return m_FreeList.size(); }
  size_t GetTakenCount() const { return m_Taken.size(); }

 private:
  struct FreeEntry {
    int releaseFrame;
    int textureID;  // instance id: a buffer destroyed elsewhere is no longer
                    // found
  };
  typedef std::list<FreeEntry, RemapperPoolAllocator<FreeEntry>> FreeList;
  typedef std::set<int, std::less<int>, RemapperPoolAllocator<int>> TakenSet;

  std::unique_ptr<MemoryPool> m_FreeListPool;
  std::unique_ptr<MemoryPool> m_TakenPool;
  FreeList m_FreeList;  // oldest release first
  TakenSet m_Taken;
  int m_CreatedCount = 0;
  int m_FrameCounter = 0;
};

// Creates the global manager (engine initialisation).
void InitRenderBufferManager();
// Destroys every buffer and the manager (player shutdown).
void CleanupRenderBufferManager();
// The global manager; null before InitRenderBufferManager.
RenderBufferManager* GetRenderBufferManager();
