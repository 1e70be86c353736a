#pragma once
// The device's texture combiners of a pass, behind three calls, so that
// passes do not depend on how the device keeps them.
struct TextureCombiners;

namespace Pixwright {

class PropertySheet;
struct TextureStage;

// Null when the device cannot run the stages.
TextureCombiners* CreatePassCombiners(int count, const TextureStage* stages, PropertySheet* sheet);
void DeletePassCombiners(TextureCombiners*& combiners);
void ApplyPassCombiners(TextureCombiners* combiners, PropertySheet* sheet);

}  // namespace Pixwright
