// STAND-IN until the device's texture combiners land: accepts what fits the
// texture units and applies nothing.
#include "External/pixwright/Library/PassCombiners.h"

#include "External/pixwright/Library/ParserRecords.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

struct TextureCombiners {
  int count = 0;
  const Pixwright::TextureStage* stages = nullptr;
};

namespace Pixwright {

TextureCombiners* CreatePassCombiners(int count, const TextureStage* stages, PropertySheet*) {
  if (count > GetGraphicsCaps().maxTexUnits) return nullptr;
  TextureCombiners* combiners = new TextureCombiners();
  combiners->count = count;
  combiners->stages = stages;
  return combiners;
}

void DeletePassCombiners(TextureCombiners*& combiners) {
  delete combiners;
  combiners = nullptr;
}

void ApplyPassCombiners(TextureCombiners*, PropertySheet*) {}

}  // namespace Pixwright
