#pragma once
// The built-in primitive shapes: unit-sized, centred on the origin, with
// normals and texture coordinates, 16-bit indices in one submesh.
#include <string>

class Mesh;

// Fills an empty mesh with the named shape ("sphere", "capsule",
// "cylinder", "cube", "plane"); false for another name.
bool FillPrimitiveMesh(const std::string& shape, Mesh& mesh);
// The built-in resource name of the shape ("New-Sphere.fbx", ...); empty
// for another name.
std::string PrimitiveResourceName(const std::string& shape);
