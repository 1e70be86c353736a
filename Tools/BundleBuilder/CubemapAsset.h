#pragma once
// Cubemap assets for the bundle builder: an object entry of class "Cubemap"
// carries either "image" (the same picture on all six faces) or "faces", an
// array of six image descriptions in face order (+x, -x, +y, -y, +z, -z),
// each as for a Texture2D (TextureAsset.h). The faces must agree in size,
// format and mip levels; the size must be a square power of two.
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

// Sets the pixel fields of a Cubemap description from entry's "image" or
// "faces" into fields. False with a reason otherwise.
bool BuildCubemapFields(const OrderedJson& entry, OrderedJson& fields, std::string& error);
