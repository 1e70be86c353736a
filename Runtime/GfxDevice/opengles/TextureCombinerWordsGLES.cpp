/*
 * Turns packed combiner words into glTexEnv calls on the active texture unit and skips words the
 * unit already holds. SendWord decodes one word into the combine mode, sources, operands and
 * scale. ApplyCombinerWordsGLES sends colour before alpha and records each sent word in the unit's
 * cache.
 */
#include "Runtime/GfxDevice/opengles/TextureCombinerWordsGLES.h"

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"

namespace {

// kSources is indexed by a two-bit source field. kOperands is indexed by an operand field's low
// two bits, where bit 0 selects the alpha form and bit 1 the one-minus form.
const GLint kSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLint kOperands[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};

struct CombinerNames {
  GLenum combine, source[3], operand[3], scale;
};
const CombinerNames kColorNames = {GL_COMBINE_RGB,
                                   {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                   {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                   GL_RGB_SCALE};
const CombinerNames kAlphaNames = {GL_COMBINE_ALPHA,
                                   {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                   {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                   GL_ALPHA_SCALE};

// Maps codes 0 to 7 of the operation byte; any other value sends GL_REPLACE.
GLint Operation(uint32_t code) {
  switch (code) {
    case 0: return GL_REPLACE;
    case 1: return GL_MODULATE;
    case 2: return GL_ADD;
    case 3: return GL_ADD_SIGNED;
    case 4: return GL_SUBTRACT;
    case 5: return GL_INTERPOLATE;
    case 6: return GL_DOT3_RGB;
    case 7: return GL_DOT3_RGBA;
    default: return GL_REPLACE;
  }
}

// alphaForm: every operand in its alpha form (the alpha combiner).
void SendWord(uint32_t word, const CombinerNames& names, bool alphaForm) {
  const GLFunctions& gl = GetGLFunctions();
  const uint32_t alphaBit = alphaForm ? 1u : 0u;
  const bool interpolate = (word & 0x8000u) != 0;
  gl.TexEnvi(GL_TEXTURE_ENV, names.combine, interpolate ? GL_INTERPOLATE : Operation((word >> 8) & 0xFFu));
  gl.TexEnvi(GL_TEXTURE_ENV, names.source[0], kSources[(word >> 16) & 3u]);
  // ORing in the alpha bit maps colour operands to their alpha forms for the alpha combiner; for
  // example, field 2 (one minus colour) becomes 3 (one minus alpha).
  gl.TexEnvi(GL_TEXTURE_ENV, names.operand[0], kOperands[((word >> 18) & 3u) | alphaBit]);
  gl.TexEnvi(GL_TEXTURE_ENV, names.source[1], kSources[word & 3u]);
  gl.TexEnvi(GL_TEXTURE_ENV, names.operand[1], kOperands[((word >> 2) & 3u) | alphaBit]);
  if (interpolate) {
    // Argument 2's operand is always forced to an alpha form, whichever combiner this is.
    gl.TexEnvi(GL_TEXTURE_ENV, names.source[2], kSources[(word >> 8) & 3u]);
    gl.TexEnvi(GL_TEXTURE_ENV, names.operand[2], kOperands[((word >> 10) & 3u) | 1u]);
  }
  // The top byte is sent as the scale unchanged, so 1, 2 or 4 arrive as those floats.
  gl.TexEnvf(GL_TEXTURE_ENV, names.scale, static_cast<GLfloat>(word >> 24));
}

}  // namespace

void ApplyCombinerWordsGLES(TextureUnitStateGLES& unit, uint32_t colorWord, uint32_t alphaWord) {
  if (colorWord != unit.colorCombiner) {
    // The env mode is set only when the colour word changes; a changed alpha word on its own
    // relies on GL_COMBINE having been set earlier.
    GetGLFunctions().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SendWord(colorWord, kColorNames, false);
    unit.colorCombiner = colorWord;
    // Only the low three bits of the operation byte are tested here; 6 and 7 are the dot3 codes in
    // Operation.
    const uint32_t operation = (colorWord >> 8) & 7u;
    if (!(colorWord & 0x8000u) && (operation == 6 || operation == 7)) {
      // Dot3 writes all four channels: GL ignores the alpha combiner.
      unit.alphaCombiner = alphaWord;
      return;
    }
  }
  if (alphaWord != unit.alphaCombiner) {
    SendWord(alphaWord, kAlphaNames, true);
    unit.alphaCombiner = alphaWord;
  }
}
