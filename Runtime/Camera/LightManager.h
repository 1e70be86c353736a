#pragma once
// The scene's light list and the choice of vertex lights per object. Every
// enabled light has an entry with a bounding box (directional lights reach
// everywhere); for one object the lights that can reach it are ranked by
// importance and the best ones, at most the device's light count, form its
// light set. Main thread only; no allocation once the buffers have grown.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Light;
struct SceneNode;

struct LightCandidate {
  Light* light;
  float importance;
};

// A light set as the vertex-lit loop keeps it in its light buffer: the count
// followed by the lights, most important first.
typedef std::vector<uintptr_t> LightBuffer;
struct LightSetView {
  int count;
  Light* const* lights;
};
// The set whose count sits at offset in buffer (valid until the buffer grows).
LightSetView GetLightSet(const LightBuffer& buffer, size_t offset);

class LightManager {
 public:
  struct Entry {
    Vector3f center;
    Vector3f extents;
    Light* light = nullptr;  // null: free
  };

  LightManager() { m_Entries.reserve(1); }

  // Lists the light in the first free entry (or a new one); returns its index.
  int AddLight(Light* light);
  // Frees the entry; nothing when the entry does not hold that light.
  void RemoveLight(Light* light, int index);
  // Refills the entry's bounds from the light's cached position and range.
  void UpdateLight(Light* light, int index);

  // Appends the object's light set to lightBuffer and returns its offset;
  // candidates is scratch space, given back empty.
  size_t SelectVertexLights(const SceneNode& node, bool lightmapped, LightBuffer& lightBuffer,
                            std::vector<LightCandidate>& candidates) const;
  // The lights that can reach the object, with their importance, appended.
  void CollectCandidateLights(const SceneNode& node, bool lightmapped, std::vector<LightCandidate>& candidates) const;

  const std::vector<Entry>& GetEntries() const { return m_Entries; }

 private:
  static void Fill(Entry& entry, Light* light);
  std::vector<Entry> m_Entries;
};

// Loads a light set into device lights 0.. and turns the rest off.
void SetupVertexLights(const LightSetView& set);
