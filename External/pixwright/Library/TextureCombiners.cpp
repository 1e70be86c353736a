/*
 * Turns a pass's texture stages into device calls. Creation checks each stage's combiner words and
 * its property's current dimension with the device once. Applying hands the device a resolver that
 * fetches a stage's texture, matrix, combiners and constant colour from the property sheet when
 * asked for that unit. The combiners object keeps only the count and a pointer to the pass's stage
 * array.
 */
#include "External/pixwright/Library/TextureCombiners.h"

#include <vector>

#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Pixwright {

namespace {

// A FloatRef whose property is -1 is a literal; otherwise the value comes through
// GetFloatProperty, with its built-in, sheet and global fallbacks.
float Evaluate(const FloatRef& ref, const PropertySheet* sheet) {
  return ref.property == -1 ? ref.value : GetFloatProperty(sheet, ref.property);
}

// A whole-vector property wins. Otherwise each component is its own FloatRef, so a colour may mix
// literals and properties, e.g. (1, a property, 0, 1).
Vector4f Evaluate(const VectorRef& ref, const PropertySheet* sheet) {
  if (ref.property != -1) return GetVectorProperty(sheet, ref.property);
  return Vector4f(Evaluate(ref.x, sheet), Evaluate(ref.y, sheet), Evaluate(ref.z, sheet), Evaluate(ref.w, sheet));
}

// A stage's texture through the sheet's environments, its combiner words
// and its constant colour, resolved as the device reaches its unit.
class SheetStageResolver final : public TextureStageResolver {
 public:
  SheetStageResolver(const TextureStage* stages, const PropertySheet* sheet) : m_Stages(stages), m_Sheet(sheet) {}

  // index must be below the count handed to SetTextureStages. The sheet is read at this moment,
  // not when the combiners were created.
  void ResolveStage(int index, TextureStageValues& values) const override {
    const TextureStage& stage = m_Stages[index];
    TextureUnitRecord record;
    stage.GetTexEnv(m_Sheet).PrepareStage(stage.textureProperty, m_Sheet, record);
    values.textureName = record.textureName;
    values.dimension = record.Dimension();
    values.texGenMode = record.TexGenMode();
    values.matrixIsIdentity = record.matrixIsIdentity;
    values.matrix = record.matrix;
    values.mipBias = record.mipBias;
    values.colorCombiner = stage.colorCombiner;
    values.alphaCombiner = stage.alphaCombiner;
    values.hasConstantColor = stage.hasConstantColor;
    // The constant colour is only evaluated when the stage has one; otherwise values.constantColor
    // is left untouched.
    if (stage.hasConstantColor) values.constantColor = Evaluate(stage.constantColor, m_Sheet);
  }

 private:
  const TextureStage* m_Stages;
  const PropertySheet* m_Sheet;
};

}  // namespace

TextureCombiners* CreateTextureCombiners(GfxDevice& device, int count, const TextureStage* stages,
                                         const PropertySheet* sheet, bool /*varyingPrimaryColor*/,
                                         bool /*separateSpecular*/) {
  // A negative count gives no setups rather than a huge size_t.
  std::vector<TextureStageSetup> setups(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < setups.size(); ++i) {
    setups[i].colorCombiner = stages[i].colorCombiner;
    setups[i].alphaCombiner = stages[i].alphaCombiner;
    // The dimension is taken from the current sheet; it is -1 when no built-in, sheet or global
    // entry has the property.
    setups[i].dimension = GetTexEnvInfo(sheet, stages[i].textureProperty).dimension;
  }
  if (!device.CanApplyTextureStages(count, setups.data())) return nullptr;
  // Stores the caller's stage pointer, not a copy, so the stages must outlive the combiners.
  return new TextureCombiners{count, stages};
}

void DeleteTextureCombiners(TextureCombiners*& combiners) {
  delete combiners;
  // Nulling through the reference means a second call deletes null, which does nothing.
  combiners = nullptr;
}

void SetTextureCombiners(GfxDevice& device, const TextureCombiners* combiners, const PropertySheet* sheet) {
  // With null combiners the resolver gets a null array and the device gets count 0, so no stage
  // index is valid.
  const TextureStage* stages = combiners ? combiners->stages : nullptr;
  const SheetStageResolver resolver(stages, sheet);
  device.SetTextureStages(combiners, sheet, combiners ? combiners->count : 0, resolver);
}

}  // namespace Pixwright
