#pragma once
// FlareManager: the one record per live lens-flare source (LensFlare
// components and lights with a flare) and, per camera with a flare layer,
// how far each flare has faded in. Each frame a camera with an enabled
// FlareLayer fades its flares towards visible (on screen and not blocked
// along the ray from the camera) or invisible and draws them over its
// scene. Made on first use and never freed; records and fade arrays only
// grow, and a deleted record is reused by the next source. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Flare;
class Material;
struct ChannelBindingSet;

class FlareManager {
 public:
  struct Record {
    ColorRGBA color{0, 0, 0, 0};
    Vector3f position{0, 0, 0};  // world position, or the direction of a directional source
    int flare = 0;               // instance id of the Flare, 0 for none
    uint32_t layerBit = 0xFFFFFFFFu;
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    bool directional = false;
    bool used = true;
  };

  // A handle (record index): the first free record, or a new one; its fade
  // is 0 in every camera.
  int AddFlare();
  // Nothing for a handle that is not a record index (such as -1).
  void UpdateFlare(int handle, Flare* flare, const Vector3f& positionOrDirection, bool directional, float brightness,
                   const ColorRGBA& color, uint32_t layerBit, uint32_t ignoreLayers);
  void DeleteFlare(int handle);

  // A fresh fade array (every flare at 0) for the camera (by instance id,
  // so that a camera destroyed first is still removed), or none.
  void AddCamera(int cameraInstanceID);
  void RemoveCamera(int cameraInstanceID);

  // Fades the flares of the render manager's current camera; nothing for a
  // camera without a fade array.
  void Update();
  // Update, then draw the current camera's flares over its image. Nothing
  // without the flare material (the built-in "Internal-Flare.shader").
  void RenderFlares();

  // The flare material, tried again while the built-in shader is missing;
  // null without it.
  Material* GetMaterial();

  const std::vector<Record>& GetRecords() const { return m_Records; }
  // The flare's fade in that camera; -1 when the camera has no fade array or
  // the handle is no record.
  float GetFade(const Camera& camera, int handle) const;

 private:
  std::vector<Record> m_Records;
  // Fade arrays by the camera's instance id.
  std::map<int, std::vector<float>> m_Fades;
  PPtr<Material> m_Material;
};

// The singleton (and its flare material, when the shader can be found).
FlareManager& GetFlareManager();

// One corner of a flare sprite as the dynamic vertex buffer takes it
// (position, colour, first texture coordinate).
struct FlareVertex {
  float x, y, z;
  ColorRGBA32 color;
  float u, v;
};

// The four corners of each element of the flare (4 x element count into
// out) around camera-space position p, for brightness b and the source's
// colour; fog from the render settings dims b when the flare uses fog.
void BuildFlareVertices(Flare& flare, const Vector3f& p, float brightness, const ColorRGBA& sourceColor,
                        FlareVertex* out);

// Draws the elements of the flare around camera-space position p with the
// view matrix set to identity, all in one chunk of the dynamic vertex buffer
// and one draw. Nothing is drawn when channels is null or no chunk is given.
void DrawFlare(Flare& flare, const Vector3f& p, float brightness, const ColorRGBA& sourceColor,
               const ChannelBindingSet* channels);
