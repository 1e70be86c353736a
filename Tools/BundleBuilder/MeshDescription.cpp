/*
 * Turns a "mesh" description into a Mesh's stored fields by building a temporary engine Mesh and
 * serialising it. BuildMeshFields rejects unknown keys, creates the Mesh, and fills it either from
 * a named primitive or through FillFromChannels. It then applies the compression level, writes the
 * Mesh with WriteObjectToVector and decodes those bytes with the layout's type tree. Each Fill
 * helper reads one key, returns true when that key is absent, and writes to one shared error
 * string that names the offending key. Vertices are set before every other channel, because the
 * per-vertex lists are counted against the mesh's vertex count.
 */
#include "Tools/BundleBuilder/MeshDescription.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/BundleBuilder/PrimitiveMeshes.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// Lets unique_ptr destroy the temporary Mesh through DestroySingleObject on every return path of
// BuildMeshFields, including each error return.
struct MeshDeleter {
  void operator()(Mesh* mesh) const { DestroySingleObject(mesh); }
};

// A list of fixed-length number tuples ([[x, y, z], ...]).
bool ReadTuples(const OrderedJson& list, size_t width, std::vector<float>& out, const std::string& key,
                std::string& error) {
  if (!list.is_array()) {
    error = "\"" + key + "\" must be a list";
    return false;
  }
  // out is cleared only after the list check. Tuples are flattened in order, so [[1, 2, 3], [4, 5,
  // 6]] with width 3 gives six floats, and callers divide by the width to count tuples.
  out.clear();
  for (const OrderedJson& tuple : list) {
    // A single tuple of the wrong length fails the whole list; integers and floats are both
    // accepted and read as float.
    if (!tuple.is_array() || tuple.size() != width) {
      error = "\"" + key + "\" must hold lists of " + std::to_string(width) + " numbers";
      return false;
    }
    for (const OrderedJson& value : tuple) {
      if (!value.is_number()) {
        error = "\"" + key + "\" must hold numbers";
        return false;
      }
      out.push_back(value.get<float>());
    }
  }
  return true;
}

// Negative numbers and non-integers fail is_number_unsigned, and anything above 4294967295 is
// refused, so every stored value fits uint32_t.
bool ReadIndices(const OrderedJson& list, std::vector<uint32_t>& out, std::string& error) {
  out.clear();
  if (!list.is_array()) {
    error = "submesh indices must be a list";
    return false;
  }
  for (const OrderedJson& value : list) {
    if (!value.is_number_unsigned() || value.get<uint64_t>() > 0xFFFFFFFFu) {
      error = "submesh indices must be unsigned 32-bit integers";
      return false;
    }
    out.push_back(value.get<uint32_t>());
  }
  return true;
}

// Runs a Mesh setter; its report stays on the console, the error names it.
template <class Set>
bool Checked(const char* what, std::string& error, Set set) {
  if (set()) return true;
  error = std::string("the mesh refuses its ") + what;
  return false;
}

bool FillVertices(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto vertices = description.find("vertices");
  if (vertices == description.end()) return true;
  std::vector<float> values;
  if (!ReadTuples(*vertices, 3, values, "vertices", error)) return false;
  // The division is exact because ReadTuples accepts only whole triples; the Vector3f cast reads
  // the flat floats as consecutive x, y, z.
  const int n = static_cast<int>(values.size() / 3);
  return Checked("vertices", error, [&] { return mesh.SetVertices(reinterpret_cast<Vector3f*>(values.data()), n); });
}

// The float channels, each with one tuple per vertex.
bool FillFloatChannels(const OrderedJson& description, Mesh& mesh, std::string& error) {
  // n is the count SetVertices left, so every float channel must match the vertices given earlier;
  // for example, 4 vertices with 3 uv pairs fails with the per-vertex error.
  const int n = mesh.GetVertexCount();
  struct Channel {
    const char* key;
    size_t width;
    std::function<bool(const float*, int)> set;
  };
  // Each channel pairs its key with its tuple width and setter; they are processed in this order,
  // and the first failing one stops the loop.
  const Channel channels[] = {
      {"normals", 3, [&](const float* v, int c) { return mesh.SetNormals(reinterpret_cast<const Vector3f*>(v), c); }},
      {"uv", 2, [&](const float* v, int c) { return mesh.SetUV(reinterpret_cast<const Vector2f*>(v), c); }},
      {"uv2", 2, [&](const float* v, int c) { return mesh.SetUV1(reinterpret_cast<const Vector2f*>(v), c); }},
      {"tangents", 4,
       [&](const float* v, int c) { return mesh.SetTangents(reinterpret_cast<const Vector4f*>(v), c); }},
  };
  std::vector<float> values;
  for (const Channel& channel : channels) {
    const auto found = description.find(channel.key);
    if (found == description.end()) continue;
    if (!ReadTuples(*found, channel.width, values, channel.key, error)) return false;
    const int count = static_cast<int>(values.size() / channel.width);
    if (count != n) {
      error = std::string("\"") + channel.key + "\" must have one entry per vertex";
      return false;
    }
    if (!channel.set(values.data(), count)) {
      error = std::string("the mesh refuses its ") + channel.key;
      return false;
    }
  }
  return true;
}

// Colours as byte quadruples, one per vertex.
bool FillColors(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto colors = description.find("colors");
  if (colors == description.end()) return true;
  std::vector<float> values;
  if (!ReadTuples(*colors, 4, values, "colors", error)) return false;
  std::vector<ColorRGBA32> bytes;
  // ReadTuples guarantees whole quadruples; each component must lie in 0..255 and is truncated by
  // the cast, so 127.9 becomes 127.
  for (size_t i = 0; i + 3 < values.size(); i += 4) {
    for (size_t j = 0; j < 4; ++j) {
      if (values[i + j] < 0 || values[i + j] > 255) {
        error = "\"colors\" must hold bytes";
        return false;
      }
    }
    bytes.push_back(ColorRGBA32(static_cast<uint8_t>(values[i]), static_cast<uint8_t>(values[i + 1]),
                                static_cast<uint8_t>(values[i + 2]), static_cast<uint8_t>(values[i + 3])));
  }
  // A count that differs from the vertices set earlier and a refusal by SetColors share one error
  // message.
  const int n = mesh.GetVertexCount();
  if (static_cast<int>(bytes.size()) != n || !mesh.SetColors(bytes.data(), n)) {
    error = "\"colors\" must have one entry per vertex";
    return false;
  }
  return true;
}

// Each submesh as {"triangles": [...]} or {"strip": [...]}; at least one.
bool FillSubMeshes(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto submeshes = description.find("submeshes");
  if (submeshes == description.end()) return true;
  if (!submeshes->is_array()) {
    error = "\"submeshes\" must be a list";
    return false;
  }
  // An empty "submeshes" list still leaves one submesh; otherwise the mesh gets one submesh per
  // entry before any indices are set.
  mesh.SetSubMeshCount(static_cast<uint32_t>(std::max<size_t>(submeshes->size(), 1)));
  std::vector<uint32_t> indices;
  // index numbers the submesh that SetTriangles fills and appears in its error message.
  uint32_t index = 0;
  for (const OrderedJson& submesh : *submeshes) {
    const auto list = submesh.find("triangles");
    const auto strip = submesh.find("strip");
    // Each entry must be an object with exactly one key, so both {"triangles": [...], "strip":
    // [...]} and an empty object are refused.
    if (!submesh.is_object() || submesh.size() != 1 || (list == submesh.end() && strip == submesh.end())) {
      error = "a submesh is {\"triangles\": [...]} or {\"strip\": [...]}";
      return false;
    }
    // A strip entry is passed with the strip flag set, so SetTriangles receives strip indices
    // rather than triangle triples.
    const bool isStrip = strip != submesh.end();
    if (!ReadIndices(isStrip ? *strip : *list, indices, error)) return false;
    if (!mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), index, isStrip)) {
      error = "the mesh refuses the indices of submesh " + std::to_string(index);
      return false;
    }
    ++index;
  }
  return true;
}

// Per vertex {"bones": [i, ...], "weights": [w, ...]} with one to four
// influences; the missing ones have weight 0 on bone 0.
bool FillBoneWeights(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto list = description.find("boneWeights");
  if (list == description.end()) return true;
  const char* const shape = "\"boneWeights\" must hold {\"bones\": [...], \"weights\": [...]} per vertex";
  // The list is compared with the vertex count that the earlier channels established; each entry
  // then becomes exactly one BoneInfluence.
  if (!list->is_array() || int(list->size()) != mesh.GetVertexCount()) {
    error = "\"boneWeights\" must have one entry per vertex";
    return false;
  }
  std::vector<BoneInfluence> skin;
  for (const OrderedJson& entry : *list) {
    const auto bones = entry.find("bones");
    const auto weights = entry.find("weights");
    if (!entry.is_object() || entry.size() != 2 || bones == entry.end() || weights == entry.end() ||
        !bones->is_array() || !weights->is_array() || bones->size() != weights->size() || bones->empty() ||
        bones->size() > 4) {
      error = shape;
      return false;
    }
    BoneInfluence influence;
    for (size_t k = 0; k < bones->size(); ++k) {
      const OrderedJson& bone = (*bones)[k];
      const OrderedJson& weight = (*weights)[k];
      // Bone indices are limited to 0..2147483647 so that the int32_t read keeps the value;
      // weights are stored as given, and this code does not rescale them.
      if (!bone.is_number_unsigned() || bone.get<uint64_t>() > 0x7FFFFFFF || !weight.is_number()) {
        error = shape;
        return false;
      }
      influence.boneIndex[k] = bone.get<int32_t>();
      influence.weight[k] = weight.get<float>();
    }
    skin.push_back(influence);
  }
  return Checked("bone weights", error, [&] { return mesh.SetBoneWeights(skin.data(), int(skin.size())); });
}

// One column-major matrix of 16 numbers per bone.
bool FillBindposes(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto list = description.find("bindposes");
  if (list == description.end()) return true;
  std::vector<float> values;
  if (!ReadTuples(*list, 16, values, "bindposes", error)) return false;
  // ReadTuples leaves whole groups of 16, so there is one Matrix4x4f per group, with element k
  // taken straight from position k of its group.
  std::vector<Matrix4x4f> poses(values.size() / 16);
  for (size_t i = 0; i < poses.size(); ++i)
    for (int k = 0; k < 16; ++k) poses[i][k] = values[i * 16 + size_t(k)];
  mesh.SetBindposes(poses.data(), int(poses.size()));
  return true;
}

bool ApplyRecalculateNormals(const OrderedJson& description, Mesh& mesh, std::string& error) {
  const auto normals = description.find("recalculateNormals");
  if (normals == description.end()) return true;
  // Only a boolean is accepted; false leaves the normals as given.
  if (!normals->is_boolean()) {
    error = "\"recalculateNormals\" must be true or false";
    return false;
  }
  if (normals->get<bool>()) mesh.RecalculateNormals();
  return true;
}

bool FillFromChannels(const OrderedJson& description, Mesh& mesh, std::string& error) {
  // Order matters: vertices come first so later channels can be counted against them, and normal
  // recalculation runs only after the submeshes are set, so it sees the final indices. The first
  // failing step stops the chain with its error.
  if (!FillVertices(description, mesh, error) || !FillFloatChannels(description, mesh, error) ||
      !FillColors(description, mesh, error) || !FillBoneWeights(description, mesh, error) ||
      !FillBindposes(description, mesh, error) || !FillSubMeshes(description, mesh, error) ||
      !ApplyRecalculateNormals(description, mesh, error))
    return false;
  // Bounds are recalculated once, after every channel and index list is in place.
  mesh.RecalculateBounds();
  return true;
}

}  // namespace

bool BuildMeshFields(const OrderedJson& description, const ClassLayout& layout, OrderedJson& fields,
                     std::string& error) {
  if (!description.is_object()) {
    error = "\"mesh\" must be an object";
    return false;
  }
  // Every key is checked before the Mesh is created, so a typo such as "uvs" fails without
  // building anything.
  static const char* const kKeys[] = {"primitive", "vertices", "normals", "uv", "uv2", "tangents", "colors",
                                      "boneWeights", "bindposes", "submeshes", "recalculateNormals", "compression"};
  for (const auto& item : description.items()) {
    bool known = false;
    for (const char* key : kKeys) known = known || item.key() == key;
    if (!known) {
      error = "\"mesh\" has an unknown key \"" + item.key() + "\"";
      return false;
    }
  }
  // The Mesh comes from the class registry; a null result means no Mesh class is registered.
  std::unique_ptr<Mesh, MeshDeleter> mesh(static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh))));
  if (!mesh) {
    error = "no Mesh class is registered";
    return false;
  }
  mesh->Reset();
  if (const auto primitive = description.find("primitive"); primitive != description.end()) {
    if (!primitive->is_string() || !FillPrimitiveMesh(primitive->get<std::string>(), *mesh)) {
      error = "\"primitive\" must be one of \"sphere\", \"capsule\", \"cylinder\", \"cube\", \"plane\"";
      return false;
    }
    // A primitive may be accompanied only by "compression": {"primitive": "cube", "compression":
    // 1} has size 2 = 1 + 1 and passes, while adding "uv" makes 3 and is refused.
    if (description.size() > 1 + description.count("compression")) {
      error = "a primitive mesh takes no channels";
      return false;
    }
  } else if (!FillFromChannels(description, *mesh, error)) {
    return false;
  }
  if (const auto compression = description.find("compression"); compression != description.end()) {
    // Only unsigned integers up to 255 are accepted, so -1 and 2.5 both fail here.
    if (!compression->is_number_unsigned() || compression->get<uint64_t>() > 255) {
      error = "\"compression\" must be a level from 0 to 255";
      return false;
    }
    mesh->SetMeshCompression(compression->get<int>());
  }
  // The Mesh's own transfer writes the bytes, so the stored form follows whatever compression was
  // set; decoding them with layout.tree yields fields shaped like the layout.
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*mesh, &bytes);
  return DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), fields, error);
}
