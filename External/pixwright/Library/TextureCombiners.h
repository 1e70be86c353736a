#pragma once
// A pass's texture stages on the device: validated once per pass, applied
// before drawing. Each stage is resolved from the property sheet (its
// texture environment, matrix and constant colour) into the device's plain
// stage values; the device never sees the shader library's records. Main
// thread only, with a device.
class GfxDevice;

namespace Pixwright {
class PropertySheet;
struct TextureStage;
}  // namespace Pixwright

// The texture stages of one pass as the device runs them: the pass owns the
// stage array, the combiners object only points at it.
struct TextureCombiners {
  int count;
  const Pixwright::TextureStage* stages;
};

namespace Pixwright {

// Validates a pass's stages once: null when there are more stages than
// texture units, a combiner word OpenGL ES cannot express, or a texture
// dimension the device lacks. The caller owns the result (free it with
// DeleteTextureCombiners); the two flags do not matter on this device.
TextureCombiners* CreateTextureCombiners(GfxDevice& device, int count, const TextureStage* stages,
                                         const PropertySheet* sheet, bool varyingPrimaryColor = false,
                                         bool separateSpecular = false);
// Frees the object and nulls the pointer.
void DeleteTextureCombiners(TextureCombiners*& combiners);
// Binds every stage's texture through the sheet's environments and sets
// its combiners; units past the stages are disabled. Null combiners count
// as no stages.
void SetTextureCombiners(GfxDevice& device, const TextureCombiners* combiners, const PropertySheet* sheet);

}  // namespace Pixwright
