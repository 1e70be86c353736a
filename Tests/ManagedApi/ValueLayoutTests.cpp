// The value types that engine calls copy as raw memory have their native
// counterparts' layouts on this (64-bit) platform.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/ManagedApi/ManagedApiEnvironment.h"

namespace {

// Pairs a managed field with the byte offset its native counterpart has inside the raw value.
struct FieldCase {
  const char* type;
  const char* field;
  size_t nativeOffset;
};

// Pairs a managed value type with the size its native counterpart occupies.
struct SizeCase {
  const char* type;
  size_t nativeSize;
};

MonoClass* EngineClass(const char* name) {
  // The engine assembly is opened on each lookup, and a failure at any step returns null, which
  // the callers assert against by type name.
  MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), KORVO_MANAGED_DIR "/KorvoEngine.dll");
  MonoImage* image = assembly ? mono_assembly_get_image(assembly) : nullptr;
  return image ? mono_class_from_name(image, "KorvoEngine", name) : nullptr;
}

// BoneWeight mirrors the mesh's bone influence record: four weights, then
// four indices, each one 32-bit word.
constexpr size_t kWord = 4;

TEST(ValueLayout, ManagedFieldsSitWhereTheNativeOnesDo) {
  ASSERT_TRUE(EnsureApiTestAssembly());
  // The Matrix4x4 rows show the layout mRC at (R + 4·C) floats: m10 is at 1, m01 at 4 and m23 at 2
  // + 3·4 = 14 floats past m_Data.
  const FieldCase fields[] = {
      {"Vector2", "y", offsetof(Vector2f, y)},
      {"Vector3", "z", offsetof(Vector3f, z)},
      {"Vector4", "w", offsetof(Vector4f, w)},
      {"Quaternion", "w", offsetof(Quaternionf, w)},
      {"Matrix4x4", "m10", 1 * sizeof(float)},
      {"Matrix4x4", "m01", 4 * sizeof(float)},
      {"Matrix4x4", "m23", offsetof(Matrix4x4f, m_Data) + (2 + 3 * 4) * sizeof(float)},
      {"Color", "a", offsetof(ColorRGBA, a)},
      {"Color32", "b", offsetof(ColorRGBA32, b)},
      {"Rect", "m_Width", offsetof(Rectf, width)},
      {"Rect", "m_Height", offsetof(Rectf, height)},
      {"Bounds", "m_Center", offsetof(AABB, m_Center)},
      {"Bounds", "m_Extent", offsetof(AABB, m_Extent)},
      {"BoneWeight", "m_Weight3", 3 * kWord},
      {"BoneWeight", "m_BoneIndex0", 4 * kWord},
      {"BoneWeight", "m_BoneIndex3", 7 * kWord},
      {"LayerMask", "m_Mask", 0},
  };
  for (const FieldCase& c : fields) {
    MonoClass* klass = EngineClass(c.type);
    ASSERT_NE(klass, nullptr) << c.type;
    MonoClassField* field = mono_class_get_field_from_name(klass, c.field);
    ASSERT_NE(field, nullptr) << c.type << "." << c.field;
    // For a value type Mono counts field offsets from the start of the boxed object, so
    // subtracting the MonoObject header gives the offset within the raw value.
    EXPECT_EQ(mono_field_get_offset(field) - sizeof(MonoObject), c.nativeOffset) << c.type << "." << c.field;
  }
}

TEST(ValueLayout, ManagedSizesAreTheNativeOnes) {
  ASSERT_TRUE(EnsureApiTestAssembly());
  const SizeCase sizes[] = {
      {"Vector2", sizeof(Vector2f)},   {"Vector3", sizeof(Vector3f)},       {"Vector4", sizeof(Vector4f)},
      {"Quaternion", sizeof(Quaternionf)}, {"Matrix4x4", sizeof(Matrix4x4f)}, {"Color", sizeof(ColorRGBA)},
      {"Color32", sizeof(ColorRGBA32)}, {"Rect", sizeof(Rectf)},            {"Bounds", sizeof(AABB)},
      {"BoneWeight", 8 * kWord},       {"LayerMask", sizeof(int32_t)},      {"Ray", 2 * sizeof(Vector3f)},
  };
  for (const SizeCase& c : sizes) {
    MonoClass* klass = EngineClass(c.type);
    ASSERT_NE(klass, nullptr) << c.type;
    // mono_class_value_size gives the unboxed size; passing null skips the alignment output.
    EXPECT_EQ(size_t(mono_class_value_size(klass, nullptr)), c.nativeSize) << c.type;
  }
}

}  // namespace
