#pragma once
// The parsed form of one shader text: plain records that mirror the text
// (shader, subshaders, state levels, passes, properties, texture stages,
// GPU programs). The parser fills them; the shader builder turns them into
// the runtime shader and then deletes them. Ownership runs down the tree: a
// ParserShader owns its subshaders, a subshader its passes, a pass its
// programs, a program its sub-programs; everything else is held by value.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pixwright {

class ShaderErrors;
class PropertySheet;
class TexEnv;

// Compare functions, blend factors, cull, fog, colour-material, texture
// dimension and texture-generation codes as the device reads them.
enum CompareFunction { kFuncOff, kFuncNever, kFuncLess, kFuncEqual, kFuncLEqual, kFuncGreater,
                       kFuncNotEqual, kFuncGEqual, kFuncAlways };
enum BlendFactor { kBlendZero, kBlendOne, kBlendDstColor, kBlendSrcColor, kBlendOneMinusDstColor,
                   kBlendSrcAlpha, kBlendOneMinusSrcColor, kBlendDstAlpha, kBlendOneMinusDstAlpha,
                   kBlendSrcAlphaSaturate, kBlendOneMinusSrcAlpha };
enum CullMode { kCullOff, kCullFront, kCullBack };
enum FogMode { kFogGlobal = -1, kFogOff, kFogLinear, kFogExp, kFogExp2 };
enum ColorMaterialMode { kColorMatNone, kColorMatEmission, kColorMatAmbientAndDiffuse };
enum TextureDimension { kTexDim2D = 2, kTexDim3D = 3, kTexDimCUBE = 4, kTexDimAny = 5 };
enum TexGenMode { kTexGenNone, kTexGenSphereMap, kTexGenObject, kTexGenEyeLinear, kTexGenCubeReflect,
                  kTexGenCubeNormal };
enum ParserPropertyType { kParserPropColor, kParserPropVector, kParserPropFloat, kParserPropRange,
                          kParserPropTexture };
enum ParserPassType { kParserPassNormal, kParserPassUse, kParserPassGrab };
// Vertex-input targets; 0 names no target.
enum ShaderChannelTarget { kTargetNone, kTargetVertex, kTargetColor, kTargetNormal, kTargetTexCoord,
                           kTargetTexCoord0, kTargetAttr0 = 13, kTargetCount = 29 };

// A float that is a constant or a material property.
struct FloatRef {
  float value = 0.0f;
  int32_t property = -1;  // FastPropertyName id, or -1 when value applies
};

// Four components, or one whole vector or colour property.
struct VectorRef {
  FloatRef x, y, z, w;
  int32_t property = -1;  // when not -1 the components are not consulted
};

typedef std::map<int32_t, int32_t> ParserTagMap;  // tag-name id -> tag-value id

// Vertex-input bindings of a state level or a sub-program.
struct ParserChannels {
  int32_t source[kTargetCount];
  uint32_t targetMask = 0;
  uint32_t sourceMask = 0;
  ParserChannels();
  // Binds source to target; with check an invalid pair is reported to
  // errors (when given) and left unbound. Returns whether it was bound.
  bool Bind(int32_t source, int32_t target, bool check, ShaderErrors* errors);
  // Binds every target of block whose source is not -1, unchecked.
  void Merge(const ParserChannels& block);
};

// Whether a BindChannels pair may be bound.
bool IsValidChannelBinding(int32_t source, int32_t target);

// One level of the state stack; the state part of every ParserPass.
struct ParserShaderState {
  std::string name;
  int32_t zTest = kFuncLEqual;
  int32_t alphaTest = kFuncOff;
  FloatRef alphaRef;
  FloatRef shininess;
  int32_t cull = kCullBack;
  bool zWrite = true;
  bool lighting = false;
  bool alphaToMask = false;
  int32_t blendSrc = kBlendOne;
  int32_t blendDst = kBlendZero;
  int32_t blendSrcAlpha = kBlendOne;
  int32_t blendDstAlpha = kBlendZero;
  int32_t colorMask = 15;
  VectorRef color;
  VectorRef diffuse;
  VectorRef ambient;
  VectorRef specular;
  VectorRef emission;
  bool separateSpecular = false;
  FloatRef fogStart;
  FloatRef fogEnd;
  FloatRef fogDensity;
  VectorRef fogColor;
  int32_t fogMode = kFogGlobal;
  float offsetFactor = 0.0f;
  float offsetUnits = 0.0f;
  int32_t colorMaterial = kColorMatNone;
  ParserChannels channels;
  ParserTagMap tags;
  int32_t lod = 0;
  ParserShaderState();
};

// The root level: the defaults above with the fog references bound to the
// scene's fog properties (registered on every call).
ParserShaderState MakeRootShaderState();

// One SetTexture of a pass.
struct TextureStage {
  int32_t textureProperty = -1;
  int32_t matrixProperty = -1;
  uint32_t colorCombiner = 0x01010000;  // texture colour, replace, scale 1
  uint32_t alphaCombiner = 0x01050004;  // texture alpha, replace, scale 1
  VectorRef constantColor;
  bool hasConstantColor = false;

  // The TexEnv that feeds the stage from sheet (never null); the stage's
  // matrix property, when it has one, is written into that TexEnv.
  TexEnv& GetTexEnv(const PropertySheet* sheet) const;
};

struct ParserTextureProperty {
  std::string matrixName;
  std::string defaultName;
  int32_t dimension = kTexDimAny;
  int32_t texGenMode = kTexGenNone;
};

struct ParserProperty {
  std::string name;
  std::string description;
  int32_t type = kParserPropColor;
  float defaultValue[4] = {0, 0, 0, 0};
  ParserTextureProperty texture;
};

struct ParserParam {
  std::string name;
  int32_t index = 0;
  int32_t count = 0;
};

struct ParserTextureParam {
  std::string name;
  int32_t index = 0;
  int32_t dimension = kTexDim2D;
};

struct ParserConstantBuffer {
  std::string name;
  std::vector<ParserParam> matrices;
  std::vector<ParserParam> params;
  int32_t size = 0;
};

struct ParserBufferBinding {
  std::string name;
  int32_t index = 0;
};

// One platform variant of a GPU program.
struct ParserSubProgram {
  std::string text;
  ParserChannels channels;
  uint32_t keywordMask = 0;
  std::vector<ParserParam> params;
  std::vector<ParserParam> matrices;
  std::vector<ParserTextureParam> textures;
  std::vector<ParserConstantBuffer> constantBuffers;
  std::vector<ParserBufferBinding> bufferBindings;

  ParserSubProgram();
  // Parameters and matrices go to the last constant buffer once there is one.
  void AddParam(const std::string& name, int32_t index, int32_t count);
  void AddMatrix(const std::string& name, int32_t index, int32_t rows);
  void AddTexture(const std::string& name, int32_t index, int32_t dimension);
  void AddTextureAtNextIndex(const std::string& name, int32_t dimension);
  void AddConstantBuffer(const std::string& name, int32_t size);
  void AddBufferBinding(const std::string& name, int32_t index);
  // Resets keywordMask, then registers each name and sets its bit (indices
  // of 32 or more set none).
  void SetKeywords(const std::vector<std::string>& names);
};

struct ParserProgram {
  std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

// Program kinds: slot 1 the vertex program, slot 2 the fragment program.
enum { kParserProgramSlots = 3 };

struct ParserBasePass {
  int32_t type;
  explicit ParserBasePass(int32_t passType) : type(passType) {}
  virtual ~ParserBasePass() {}
};

struct ParserPass : ParserBasePass {
  ParserShaderState state;
  std::vector<TextureStage> stages;
  std::unique_ptr<ParserProgram> programs[kParserProgramSlots];
  ParserPass() : ParserBasePass(kParserPassNormal) {}
};

struct ParserUsePass : ParserBasePass {
  std::string name;  // "<shader>/<pass>", as written
  ParserUsePass() : ParserBasePass(kParserPassUse) {}
};

struct ParserGrabPass : ParserBasePass {
  std::string name;         // upper-cased
  std::string textureName;  // as written, "" when none
  ParserTagMap tags;
  ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
};

struct ParserSubShader {
  std::vector<std::unique_ptr<ParserBasePass>> passes;
  ParserTagMap tags;
  int32_t lod = 0;
};

struct ParserShader {
  std::vector<ParserProperty> properties;
  std::vector<std::unique_ptr<ParserSubShader>> subShaders;
  std::string name;
  std::string fallbackName;
  std::vector<std::pair<std::string, std::string>> dependencies;
  bool fallbackOff = false;

  void AddColorProperty(const std::string& name, const std::string& description, const float value[4]);
  void AddVectorProperty(const std::string& name, const std::string& description, const float value[4]);
  void AddFloatProperty(const std::string& name, const std::string& description, float value);
  void AddRangeProperty(const std::string& name, const std::string& description, float value, float minimum,
                        float maximum);
  void AddTextureProperty(const std::string& name, const std::string& description,
                          const ParserTextureProperty& texture);
};

// The stack of state levels: settings of enclosing blocks are inherited
// by copying the top level when a block opens.
class ShaderStateStack {
 public:
  void PushRoot(const ParserShaderState& root);
  // Pushes a member-wise copy of the top level (the stack must not be empty).
  void Push();
  ParserShaderState& Top() { return *m_Levels.back(); }
  void Pop() { m_Levels.pop_back(); }
  size_t Depth() const { return m_Levels.size(); }
  void Clear() { m_Levels.clear(); }

 private:
  std::vector<std::unique_ptr<ParserShaderState>> m_Levels;
};

}  // namespace Pixwright
