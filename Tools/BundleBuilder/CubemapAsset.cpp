/*
 * Builds the fields of a six-face cube map by building each face as a Texture2D description and
 * checking every later face against face 0. The faces' image data is concatenated in face order.
 * Face 0's fields become the base that the cube-map settings then override.
 */
#include "Tools/BundleBuilder/CubemapAsset.h"

#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/BundleBuilder/TextureAsset.h"

bool BuildCubemapFields(const OrderedJson& entry, OrderedJson& fields, std::string& error) {
  const auto image = entry.find("image");
  const auto faces = entry.find("faces");
  // Exactly one of the two keys must be present, so giving both fails and giving neither fails.
  if ((image == entry.end()) == (faces == entry.end())) {
    error = "a cube map takes either \"image\" or \"faces\"";
    return false;
  }
  if (faces != entry.end() && (!faces->is_array() || faces->size() != 6)) {
    error = "\"faces\" must list six images";
    return false;
  }
  std::string data;
  for (int face = 0; face < 6; ++face) {
    OrderedJson one = OrderedJson::object();
    // With "image", the same description is built six times, so its data is repeated once for
    // every face.
    const OrderedJson& description = faces != entry.end() ? (*faces)[static_cast<size_t>(face)] : *image;
    if (!BuildTextureFields(description, one, error)) {
      error = "face " + std::to_string(face) + ": " + error;
      return false;
    }
    if (face == 0) {
      const int size = one["m_Width"].get<int>();
      if (size != one["m_Height"].get<int>() || !IsPowerOfTwo(size)) {
        error = "cube map faces must be square powers of two";
        return false;
      }
      fields = one;
    } else {
      for (const char* key : {"m_Width", "m_Height", "m_TextureFormat", "m_MipMap", "m_CompleteImageSize"}) {
        if (one[key] != fields[key]) {
          error = "face " + std::to_string(face) + " differs from face 0 in " + key;
          return false;
        }
      }
    }
    data += one["image data"].get<std::string>();
  }
  // Six images and dimension 4 mark the texture as a cube map.
  fields["m_ImageCount"] = 6;
  fields["m_TextureDimension"] = 4;
  fields["image data"] = data;
  return true;
}
