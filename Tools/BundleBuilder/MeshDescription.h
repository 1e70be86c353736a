#pragma once
// Meshes described for the bundle builder: a scene-description object of
// class "Mesh" may carry, beside its "fields", a "mesh" entry that the
// builder turns into the mesh's stored fields by building a real Mesh and
// writing it through its own transfer function (so a compressed mesh is
// stored compressed):
//
//   {"class": "Mesh", "pathID": 7, "mesh": {
//      "primitive": "sphere",                 // or one of the channel lists:
//      "vertices": [[x, y, z], ...], "normals": [[x, y, z], ...],
//      "uv": [[u, v], ...], "uv2": [[u, v], ...], "tangents": [[x, y, z, w], ...],
//      "colors": [[r, g, b, a], ...],         // bytes
//      "boneWeights": [{"bones": [0, 1], "weights": [0.75, 0.25]}, ...],  // 1 to 4 per vertex
//      "bindposes": [[16 numbers, column-major], ...],                    // one per bone
//      "submeshes": [{"triangles": [0, 1, 2, ...]}, {"strip": [...]}],
//      "recalculateNormals": true,
//      "compression": 1}}                     // 0 (plain) by default
//
// A primitive is one of the built-in shapes "sphere", "capsule",
// "cylinder", "cube", "plane"; its mesh is named after its built-in
// resource ("New-Sphere.fbx", ...) unless "fields" names it otherwise.
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

struct ClassLayout;

// The stored fields (decoded with the Mesh layout's tree) of the mesh the
// description builds. False with a reason for an unknown key or primitive,
// a malformed list, or a mesh that the Mesh setters refuse.
bool BuildMeshFields(const OrderedJson& description, const ClassLayout& layout, OrderedJson& fields,
                     std::string& error);
