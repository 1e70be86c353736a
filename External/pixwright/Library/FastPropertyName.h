#pragma once
// Shader property names as integer ids. Ordinary names get 0, 1, 2 ... in
// first-seen order; the top two bits are reserved for the device's built-in
// vectors (01), matrices (10) and textures (11). -1 is "not initialised".
// The registry is process-wide and may be filled from the main and the
// loading thread at once.
#include <cstdint>

// The class of an id, in its top two bits.
enum : uint32_t {
  kPropertyNameBuiltinMask = 0xC0000000u,
  kPropertyNameBuiltinVector = 0x40000000u,
  kPropertyNameBuiltinMatrix = 0x80000000u,
  kPropertyNameBuiltinTexture = 0xC0000000u,
  kPropertyNameIndexMask = 0x3FFFFFFFu,
};

struct FastPropertyName {
  int32_t index = -1;
  // The built-in class bits (0 for ordinary names and for -1).
  uint32_t BuiltinClass() const { return index == -1 ? 0u : static_cast<uint32_t>(index) & kPropertyNameBuiltinMask; }
  bool IsBuiltin() const { return BuiltinClass() != 0; }
  int BuiltinIndex() const { return static_cast<int>(static_cast<uint32_t>(index) & kPropertyNameIndexMask); }
  // Sets the id of a NUL-terminated name, registering the name when new.
  void Init(const char* name);
  // The name of an id, owned by the registry or the device's built-in
  // tables (a built-in's own name, not an alias); "<noninit>" for -1 and for
  // ids nobody registered. Never null.
  static const char* GetName(int32_t id);
};

// The id of name (FastPropertyName::Init of a fresh object).
int32_t GetPropertyNameID(const char* name);

namespace PropertyNameRegistry {
// Frees every name and the registry (shutdown only: ids are handed out again from 0).
void Destroy();
}
