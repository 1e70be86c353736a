/*
 * Keeps one texture id per dimension 0..5 in a zero-initialised array; reads outside that range
 * return 0 and writes there are dropped.
 */
#include "Runtime/Graphics/DefaultTextureTable.h"

namespace {

unsigned int gDefaultTextureIDs[6] = {};

}  // namespace

unsigned int GetDefaultTextureIDForDimension(int dimension) {
  return dimension >= 0 && dimension < 6 ? gDefaultTextureIDs[dimension] : 0;
}

void SetDefaultTextureIDForDimension(int dimension, unsigned int textureID) {
  if (dimension >= 0 && dimension < 6) gDefaultTextureIDs[dimension] = textureID;
}
