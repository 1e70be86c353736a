#pragma once
// A shader property name held as an integer id. Ordinary names get 0, 1,
// 2, ... in first-seen order; the device's built-in vectors, matrices and
// textures get their built-in index with the class in the top two bits, so
// lookups recognise them by a two-bit test. -1: not initialised. Names may
// be registered from the main and the loading thread.
#include <cstdint>

enum : uint32_t {
  kPropertyNameBuiltinMask = 0xC0000000u,
  kPropertyNameBuiltinVector = 0x40000000u,
  kPropertyNameBuiltinMatrix = 0x80000000u,
  kPropertyNameBuiltinTexture = 0xC0000000u,
  kPropertyNameIndexMask = 0x3FFFFFFFu,
};

struct FastPropertyName {
  int index = -1;

  FastPropertyName() = default;
  explicit FastPropertyName(const char* name) { Init(name); }
  // Sets the id of a NUL-terminated name, registering it when new.
  void Init(const char* name);
  // The name of this id: owned by the registry or the built-in tables;
  // "<noninit>" for -1 and for ids no name produced. Never null.
  const char* GetName() const;
  bool IsValid() const { return index != -1; }
  // Top bits of the id (0 for ordinary names and for -1's sake checked first).
  uint32_t BuiltinClass() const { return index == -1 ? 0u : static_cast<uint32_t>(index) & kPropertyNameBuiltinMask; }
  bool IsBuiltin() const { return BuiltinClass() != 0; }
  int BuiltinIndex() const { return static_cast<int>(static_cast<uint32_t>(index) & kPropertyNameIndexMask); }

  bool operator==(const FastPropertyName& other) const { return index == other.index; }
  bool operator!=(const FastPropertyName& other) const { return index != other.index; }
  bool operator<(const FastPropertyName& other) const { return index < other.index; }
};

// The process-wide registry of names to ids, made on first use.
namespace PropertyNameRegistry {
// Frees every name copy; ids handed out stay unique (the counter goes on).
// Shutdown only.
void Destroy();
}  // namespace PropertyNameRegistry
