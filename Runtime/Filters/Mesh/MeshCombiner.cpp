#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The upper-left 3x3 with each column scaled to length 1.
Matrix3x3f RotationOnly(const Matrix4x4f& matrix) {
  Matrix3x3f rotation(matrix);
  for (int column = 0; column < 3; ++column) {
    const float length = std::sqrt(rotation.Get(0, column) * rotation.Get(0, column) +
                                   rotation.Get(1, column) * rotation.Get(1, column) +
                                   rotation.Get(2, column) * rotation.Get(2, column));
    if (length > 0.0f)
      for (int row = 0; row < 3; ++row) rotation.Get(row, column) /= length;
  }
  return rotation;
}

template <class T>
void AppendChannel(std::vector<T>& out, const std::vector<T>& in, size_t count, const T& fallback) {
  if (in.size() == count)
    out.insert(out.end(), in.begin(), in.end());
  else
    out.insert(out.end(), count, fallback);
}

}  // namespace

void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool merge, bool useMatrices) {
  output.ClearSkinCache();
  bool hasNormals = false, hasTangents = false, hasUV = false, hasUV1 = false, hasColors = false, hasSkin = false;
  size_t vertexTotal = 0, bindPoseTotal = 0, inputs = 0;
  bool allStrips = true;
  uint32_t stripTotal = 0;
  for (const CombineInstance& instance : instances) {
    const Mesh* mesh = instance.mesh;
    if (!mesh) continue;
    if (mesh == &output) {
      ErrorString("Output mesh can't be the same as one of the input meshes!");
      return;
    }
    if (!mesh->Uses16BitIndices()) {
      ErrorString("Meshes with 32-bit indices can't be combined: the combined mesh has 16-bit indices.");
      return;
    }
    hasNormals |= !mesh->GetNormals().empty();
    hasTangents |= !mesh->GetTangents().empty();
    hasUV |= !mesh->GetUV().empty();
    hasUV1 |= !mesh->GetUV1().empty();
    hasColors |= !mesh->GetColors().empty();
    hasSkin |= !mesh->GetSkin().empty() && !mesh->GetBindposes().empty();
    vertexTotal += static_cast<size_t>(mesh->GetVertexCount());
    bindPoseTotal += mesh->GetBindposes().size();
    ++inputs;
    if (allStrips) {
      if (instance.subMeshIndex < 0 || static_cast<uint32_t>(instance.subMeshIndex) >= mesh->GetSubMeshCount()) {
        ErrorString("Submesh index out of range: " + std::to_string(instance.subMeshIndex) + "!");
        return;
      }
      const SubMesh& submesh = mesh->GetSubMesh(static_cast<uint32_t>(instance.subMeshIndex));
      if (!submesh.isTriStrip) {
        allStrips = false;
      } else if (submesh.indexCount > 0) {
        if (stripTotal != 0) stripTotal += stripTotal % 2 == 0 ? 2 : 3;
        stripTotal += submesh.indexCount;
      }
    }
  }
  // 16-bit indices with offsets past 65535 would wrap onto other vertices.
  if (vertexTotal > Mesh::kMaxVertexCount) {
    ErrorString("Combining these meshes would give " + std::to_string(vertexTotal) +
                " vertices; a mesh may not have more than 65535.");
    return;
  }

  // List mode: every contributing submesh as a triangle list.
  std::vector<std::vector<uint32_t>> lists;
  uint32_t listTotal = 0;
  if (!allStrips) {
    for (const CombineInstance& instance : instances) {
      const Mesh* mesh = instance.mesh;
      if (!mesh) continue;
      if (instance.subMeshIndex < 0 || static_cast<uint32_t>(instance.subMeshIndex) >= mesh->GetSubMeshCount()) {
        ErrorString("Submesh index out of range!");
        return;
      }
      lists.emplace_back();
      mesh->GetTriangles(static_cast<uint32_t>(instance.subMeshIndex), lists.back());
      listTotal += static_cast<uint32_t>(lists.back().size());
    }
  }

  std::vector<Vector3f> positions, normals;
  std::vector<Vector4f> tangents;
  std::vector<Vector2f> uv, uv1;
  std::vector<ColorRGBA32> colors;
  std::vector<BoneInfluence> skin;
  std::vector<Matrix4x4f> bindposes;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> collision;
  std::vector<SubMesh> submeshes(merge ? 1 : inputs);
  indices.reserve(allStrips ? stripTotal : listTotal);
  bindposes.reserve(hasSkin ? bindPoseTotal : 0);
  positions.reserve(vertexTotal);

  uint32_t offset = 0, boneOffset = 0, collisionCount = 0;
  size_t input = 0;
  for (const CombineInstance& instance : instances) {
    const Mesh* mesh = instance.mesh;
    if (!mesh) continue;
    const size_t n = static_cast<size_t>(mesh->GetVertexCount());
    const Matrix3x3f rotation = RotationOnly(instance.transform);
    const size_t first = positions.size();
    positions.insert(positions.end(), mesh->GetVertices().begin(), mesh->GetVertices().end());
    if (useMatrices && n)
      instance.transform.TransformPoints3x4(positions.data() + first, positions.data() + first, static_cast<int>(n));
    if (hasNormals) {
      const size_t at = normals.size();
      AppendChannel(normals, mesh->GetNormals(), n, Vector3f(0, 1, 0));
      if (useMatrices && !mesh->GetNormals().empty())
        for (size_t i = at; i < normals.size(); ++i) normals[i] = rotation.MultiplyVector3(normals[i]);
    }
    if (hasTangents) {
      const size_t at = tangents.size();
      AppendChannel(tangents, mesh->GetTangents(), n, Vector4f(1, 0, 0, 1));
      if (useMatrices && !mesh->GetTangents().empty())
        for (size_t i = at; i < tangents.size(); ++i) {
          const Vector3f v = rotation.MultiplyVector3(Vector3f(tangents[i].x, tangents[i].y, tangents[i].z));
          tangents[i] = Vector4f(v.x, v.y, v.z, tangents[i].w);
        }
    }
    if (hasUV) AppendChannel(uv, mesh->GetUV(), n, Vector2f(0, 0));
    if (hasUV1) AppendChannel(uv1, mesh->GetUV1(), n, Vector2f(0, 0));
    if (hasColors) AppendChannel(colors, mesh->GetColors(), n, ColorRGBA32(255, 255, 255, 255));
    if (hasSkin) {
      const size_t at = skin.size();
      AppendChannel(skin, mesh->GetSkin(), n, BoneInfluence());
      if (mesh->GetSkin().size() == n)
        for (size_t i = at; i < skin.size(); ++i)
          for (int32_t& bone : skin[i].boneIndex) bone += static_cast<int32_t>(boneOffset);
      bindposes.insert(bindposes.end(), mesh->GetBindposes().begin(), mesh->GetBindposes().end());
    }
    boneOffset += static_cast<uint32_t>(mesh->GetBindposes().size());

    const uint16_t o = static_cast<uint16_t>(offset);
    SubMesh& submesh = submeshes[merge ? 0 : input];
    if (allStrips) {
      std::vector<uint32_t> strip;
      mesh->GetTriangleStrip(static_cast<uint32_t>(instance.subMeshIndex), strip);
      if (!indices.empty() && !strip.empty()) {
        const bool odd = indices.size() % 2 == 1;
        indices.push_back(indices.back());
        indices.push_back(static_cast<uint16_t>(strip[0] + o));
        if (odd) indices.push_back(static_cast<uint16_t>(strip[0] + o));
      }
      const size_t before = indices.size();
      for (uint32_t index : strip) indices.push_back(static_cast<uint16_t>(index + o));
      if (!merge) {
        submesh.firstByte = static_cast<uint32_t>(2 * before);
        submesh.indexCount = static_cast<uint32_t>(strip.size());
        submesh.isTriStrip = 1;
        submesh.triangleCount =
            static_cast<uint32_t>(CountStripTriangles(indices.data() + before, static_cast<int>(strip.size())));
      }
    } else {
      const std::vector<uint32_t>& list = lists[input];
      const size_t before = indices.size();
      for (uint32_t index : list) indices.push_back(static_cast<uint16_t>(index + o));
      if (!merge) {
        submesh.firstByte = static_cast<uint32_t>(2 * before);
        submesh.indexCount = static_cast<uint32_t>(list.size());
        submesh.triangleCount = submesh.indexCount / 3;
      }
    }
    if (!merge) {
      submesh.firstVertex = offset;
      submesh.vertexCount = static_cast<uint32_t>(n);
    }
    for (uint32_t index : mesh->GetCollisionTriangles()) {
      collision.push_back(index + offset);
      collisionCount = std::max(collisionCount, index + offset + 1);
    }
    offset += static_cast<uint32_t>(n);
    ++input;
  }
  if (merge) {
    SubMesh& all = submeshes[0];
    all.indexCount = static_cast<uint32_t>(indices.size());
    all.isTriStrip = allStrips ? 1 : 0;
    all.triangleCount = allStrips ? static_cast<uint32_t>(CountStripTriangles(indices.data(), static_cast<int>(indices.size())))
                                  : all.indexCount / 3;
    all.firstVertex = 0;
    all.vertexCount = static_cast<uint32_t>(vertexTotal);
  }

  output.Clear();
  output.m_Use16BitIndices = 1;
  output.m_SubMeshes = std::move(submeshes);
  output.m_IndexBuffer.resize(indices.size() * 2);
  if (!indices.empty()) std::memcpy(output.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
  output.m_Vertices = std::move(positions);
  output.m_Normals = std::move(normals);
  output.m_Tangents = std::move(tangents);
  output.m_UV = std::move(uv);
  output.m_UV1 = std::move(uv1);
  output.m_Colors = std::move(colors);
  output.m_Skin = std::move(skin);
  if (hasSkin) output.m_BindPose = std::move(bindposes);
  output.m_CollisionTriangles = std::move(collision);
  output.m_CollisionVertexCount = static_cast<int32_t>(collisionCount);
  output.ClearSkinCache();
  output.SetChannelsDirty(true, true);
  output.RecalculateBounds();
}
