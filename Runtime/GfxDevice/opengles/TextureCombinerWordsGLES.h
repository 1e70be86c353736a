#pragma once
// The packed texture-combiner word (one for colour, one for alpha per
// stage) and its application to the active texture unit as GL_COMBINE
// state. Bits 0-1 source and 2-7 operand of GL argument 1; 8-15 the
// operation (bit 15: interpolate, with argument 2's source in bits 8-9 and
// its operand in 10-12; bits 13-14 name operations OpenGL ES 1.1 lacks);
// 16-17 source and 18-23 operand of argument 0; 24-31 the scale (1, 2, 4).
#include <cstdint>

struct TextureUnitStateGLES;

// Whether OpenGL ES 1.1 can express the word.
inline bool IsCombinerWordExpressibleGLES(uint32_t word) { return !((word & 0x8000u) && (word & 0x6000u)); }

// Sends what differs from the unit's cached pair (the unit must be the
// active one). A dot3 colour operation caches the alpha word unsent.
void ApplyCombinerWordsGLES(TextureUnitStateGLES& unit, uint32_t colorWord, uint32_t alphaWord);
