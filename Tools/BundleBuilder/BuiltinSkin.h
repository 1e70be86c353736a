#pragma once
// The built-in GUI skin for the bundle builder: a "defaultResources" object
// with "builtinSkin": true adds the skin "GameSkin/GameSkin.guiskin" (path
// id 11000, a script object of class KorvoEngine.GUISkin whose script asset
// is 12001 "GUISkin"), its script asset and the nine-slice textures 11001 to
// 11026 that its styles draw with. Every texture is kTextureSize square: a
// frame kTextureBorder pixels wide in its border colour around its fill
// colour, and the styles that use it have borders of kTextureBorder, so a
// drawn control shows the frame colour along its edges and the fill inside.
#include <cstdint>

#include "Tools/Shared/TypeTreeValueCodec.h"

struct BuiltinSkinTexture {
  int pathID;
  const char* name;  // as the built-in resources list it
  uint8_t border[4];
  uint8_t fill[4];
};

constexpr int kBuiltinSkinTextureSize = 16;
constexpr int kBuiltinSkinTextureBorder = 4;
constexpr int kBuiltinSkinPathID = 11000;
constexpr int kBuiltinSkinScriptPathID = 12001;

extern const BuiltinSkinTexture kBuiltinSkinTextures[26];

// The skin's objects, in the order they are written.
OrderedJson BuiltinSkinObjects();
