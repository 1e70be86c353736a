/*
 * Builds the parser's records: default state levels, vertex-channel bindings, sub-program
 * parameter lists, shader properties and the state stack. Bind keeps the source table, the target
 * bitmask and the source bitmask in step. Merge replays another table's bound targets through Bind
 * without checks. Sub-program parameters and matrices follow the newest constant buffer, so
 * AddConstantBuffer must come before the parameters that belong to it. The state stack gives each
 * opened block a copy of the enclosing level, starting from a root pushed with PushRoot.
 */
#include "External/pixwright/Library/ParserRecords.h"

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "Runtime/Utilities/Word.h"

namespace Pixwright {

namespace {
// Every component is the constant zero except w, which is 1, and no property is bound, so the
// colour is opaque black.
VectorRef OpaqueBlack() {
  VectorRef v;
  v.w.value = 1.0f;
  return v;
}
}  // namespace

ParserChannels::ParserChannels() {
  // -1 marks a target as unbound; Merge skips such entries.
  for (int32_t& s : source) s = -1;
}

bool IsValidChannelBinding(int32_t source, int32_t target) {
  // Attribute targets 13 to 28 accept any source; other targets accept only the source the switch
  // pairs with them, e.g. source 2 suits kTargetColor alone, and sources 3 to 5 suit
  // texture-coordinate targets 4 to 12.
  if (target >= kTargetAttr0 && target < kTargetCount) return true;
  const bool texCoordTarget = target >= kTargetTexCoord && target < kTargetAttr0;
  switch (source) {
    case 0: return target == kTargetVertex;
    case 1: return target == kTargetNormal;
    case 2: return target == kTargetColor;
    case 3:
    case 4:
    case 5: return texCoordTarget;
    default: return false;
  }
}

bool ParserChannels::Bind(int32_t src, int32_t target, bool check, ShaderErrors* errors) {
  // Out-of-range targets are refused even without check, since they would index past source and
  // shift past the 32-bit mask.
  if (target < 0 || target >= kTargetCount) return false;
  if (check && !IsValidChannelBinding(src, target)) {
    if (errors) errors->AddError(Format("Invalid channel binding (%d to %d)", src, target), 0, false);
    return false;
  }
  source[target] = src;
  targetMask |= 1u << target;
  // Only the low byte of the source counts, so -1 becomes 255 and, like any source of 32 or more,
  // sets no bit; source 3 sets 0x8.
  const uint32_t sourceBit = uint32_t(src) & 0xFF;
  if (sourceBit < 32) sourceMask |= 1u << sourceBit;
  return true;
}

void ParserChannels::Merge(const ParserChannels& block) {
  for (int32_t target = 0; target < kTargetCount; ++target)
    if (block.source[target] != -1) Bind(block.source[target], target, false, nullptr);
}

ParserShaderState::ParserShaderState()
    : color(OpaqueBlack()),
      diffuse(OpaqueBlack()),
      ambient(OpaqueBlack()),
      specular(OpaqueBlack()),
      emission(OpaqueBlack()) {}

ParserShaderState MakeRootShaderState() {
  ParserShaderState root;
  // Every call registers these names again and binds the root's fog values to those properties
  // instead of to constants.
  root.fogStart.property = GetPropertyNameID("korvo_FogStart");
  root.fogEnd.property = GetPropertyNameID("korvo_FogEnd");
  root.fogDensity.property = GetPropertyNameID("korvo_FogDensity");
  root.fogColor.property = GetPropertyNameID("korvo_FogColor");
  return root;
}

ParserSubProgram::ParserSubProgram() {
  params.reserve(8);
  matrices.reserve(4);
  textures.reserve(4);
}

void ParserSubProgram::AddParam(const std::string& name, int32_t index, int32_t count) {
  // Once AddConstantBuffer has run, parameters go to the last buffer rather than the loose list,
  // so the order of calls decides where each one lands.
  std::vector<ParserParam>& into = constantBuffers.empty() ? params : constantBuffers.back().params;
  into.push_back(ParserParam{name, index, count});
}

void ParserSubProgram::AddMatrix(const std::string& name, int32_t index, int32_t rows) {
  std::vector<ParserParam>& into = constantBuffers.empty() ? matrices : constantBuffers.back().matrices;
  into.push_back(ParserParam{name, index, rows});
}

void ParserSubProgram::AddTexture(const std::string& name, int32_t index, int32_t dimension) {
  textures.push_back(ParserTextureParam{name, index, dimension});
}

void ParserSubProgram::AddTextureAtNextIndex(const std::string& name, int32_t dimension) {
  // The index is the current texture count: after two textures the next gets index 2.
  AddTexture(name, int32_t(textures.size()), dimension);
}

void ParserSubProgram::AddConstantBuffer(const std::string& name, int32_t size) {
  ParserConstantBuffer buffer;
  buffer.name = name;
  buffer.size = size;
  constantBuffers.push_back(buffer);
}

void ParserSubProgram::AddBufferBinding(const std::string& name, int32_t index) {
  bufferBindings.push_back(ParserBufferBinding{name, index});
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names) {
  keywordMask = 0;
  for (const std::string& name : names) {
    // Unknown names are registered; an index outside 0 to 31 cannot fit the 32-bit mask and is
    // dropped, while index 5 sets 0x20.
    const int index = ShaderKeywordTable::GetOrCreate(name);
    if (index >= 0 && index < 32) keywordMask |= 1u << index;
  }
}

namespace {
ParserProperty MakeProperty(const std::string& name, const std::string& description, int32_t type) {
  ParserProperty property;
  property.name = name;
  property.description = description;
  property.type = type;
  return property;
}
}  // namespace

void ParserShader::AddColorProperty(const std::string& name, const std::string& description, const float value[4]) {
  ParserProperty property = MakeProperty(name, description, kParserPropColor);
  for (int i = 0; i < 4; ++i) property.defaultValue[i] = value[i];
  properties.push_back(property);
}

void ParserShader::AddVectorProperty(const std::string& name, const std::string& description, const float value[4]) {
  ParserProperty property = MakeProperty(name, description, kParserPropVector);
  for (int i = 0; i < 4; ++i) property.defaultValue[i] = value[i];
  properties.push_back(property);
}

void ParserShader::AddFloatProperty(const std::string& name, const std::string& description, float value) {
  ParserProperty property = MakeProperty(name, description, kParserPropFloat);
  property.defaultValue[0] = value;
  properties.push_back(property);
}

void ParserShader::AddRangeProperty(const std::string& name, const std::string& description, float value,
                                    float minimum, float maximum) {
  ParserProperty property = MakeProperty(name, description, kParserPropRange);
  // Range defaults pack value, minimum and maximum into slots 0 to 2; slot 3 stays 0.
  property.defaultValue[0] = value;
  property.defaultValue[1] = minimum;
  property.defaultValue[2] = maximum;
  properties.push_back(property);
}

void ParserShader::AddTextureProperty(const std::string& name, const std::string& description,
                                      const ParserTextureProperty& texture) {
  ParserProperty property = MakeProperty(name, description, kParserPropTexture);
  property.texture = texture;
  properties.push_back(property);
}

void ShaderStateStack::PushRoot(const ParserShaderState& root) {
  m_Levels.emplace_back(new ParserShaderState(root));
}

// The top level is copied, so the new block inherits every enclosing setting; the stack must
// already hold a root.
void ShaderStateStack::Push() { m_Levels.emplace_back(new ParserShaderState(*m_Levels.back())); }

}  // namespace Pixwright
