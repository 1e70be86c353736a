#pragma once
// The neutral texture that a texture property without a texture samples, by
// texture dimension (2 and 5 the default 2D texture, 3 the volume, 4 the
// cube). The built-in textures fill it when they are made; until then, and
// for a dimension without a default, the id is 0.
unsigned int GetDefaultTextureIDForDimension(int dimension);
// Dimensions outside 0..5 are ignored.
void SetDefaultTextureIDForDimension(int dimension, unsigned int textureID);
