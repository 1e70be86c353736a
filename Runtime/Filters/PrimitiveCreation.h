#pragma once
// Ready-made game objects of simple shapes: a mesh filter with a built-in
// mesh, a collider and a mesh renderer with the built-in default material.
#include <string>

namespace Korvo {
class GameObject;
}

enum PrimitiveType { kPrimitiveSphere = 0, kPrimitiveCapsule, kPrimitiveCylinder, kPrimitiveCube, kPrimitivePlane };

// The new, active game object of that shape, or null (creating nothing) for
// a type outside 0..4. A missing built-in mesh leaves the filter empty; a
// collider class that is not registered in this player is left out.
Korvo::GameObject* CreatePrimitive(int type);
