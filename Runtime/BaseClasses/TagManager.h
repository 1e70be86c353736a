#pragma once
// Tags and layers. A game object stores a 16-bit tag number and a layer
// (0..31); the names behind the numbers are process-wide tables, filled with
// the built-in defaults at engine start and replaced when the TagManager (a
// global manager in slot 2) is read from the player data. The manager holds
// no tag data of its own: its transfer body reads and writes those tables.
// Main thread only.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

enum {
  kUntaggedTag = 0,
  kMainCameraTag = 5,
  kFirstUserTag = 20000,  // user tag j is 20000 + j
  kLastUserTag = 30000,
  kNumLayers = 32,
  kFirstUserLayer = 8,
};

// Empties the tables (every layer name becomes empty), then registers the
// built-in tags and layers.
void RegisterDefaultTagsAndLayers();
// The first registration of a name and of a number wins; a repeated non-empty
// name, or a number that already has a name, is logged.
void RegisterTag(unsigned tag, const std::string& name);
// The first registration of a name wins; a layer that already has a
// non-empty name keeps it. Both cases are logged.
void RegisterLayer(unsigned layer, const std::string& name);

class TagManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(TagManager)
 public:
  TagManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}

  // The tag's name; empty when the number has none.
  static const std::string& TagToString(unsigned tag);
  // -1 when no tag has that name.
  static int StringToTag(const std::string& name);
  // The layer's name; layers >= 32 report "Layer index out of bounds" and
  // answer an empty name.
  static const std::string& LayerToString(unsigned layer);
  // -1 when no layer has that name.
  static int StringToLayer(const std::string& name);

  // What the transfer body writes: the user tags (numbers 20000..30000, in
  // ascending number), always ending with one empty name.
  static std::vector<std::string> GetUserTagsForWriting();
  // What a read applies: the defaults first (the data cannot change built-in
  // tags or layers), then the user tags as 20000 + index and the names of the
  // user layers 8..31; the names given for layers 0..7 are ignored.
  static void ApplyReadTagsAndLayers(const std::vector<std::string>& tags, const std::string (&layers)[kNumLayers]);
  // The field name of a layer's string: "Builtin Layer %d" or "User Layer %d".
  static std::string GetLayerFieldName(int layer);
};

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  std::vector<std::string> tags;
  if (transfer.IsWriting()) tags = GetUserTagsForWriting();
  std::string layers[kNumLayers];
  for (int layer = 0; layer < kNumLayers; ++layer) layers[layer] = LayerToString(layer);

  transfer.Transfer(tags, "tags", kMetaSetting);
  for (int layer = 0; layer < kNumLayers; ++layer) {
    const std::string fieldName = GetLayerFieldName(layer);
    TransferMetaFlags flags = kMetaSetting;
    if (layer < kFirstUserLayer) flags |= kMetaFixedValue;  // the built-in layers' names are the engine's
    transfer.Transfer(layers[layer], fieldName.c_str(), flags);
  }

  if (transfer.IsReading()) ApplyReadTagsAndLayers(tags, layers);
}
