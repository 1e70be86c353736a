/*
 * Whole-object operations, each running one transfer backend over the object's transfer body: a
 * binary write into a vector, a binary read back from one, a copy made of the two, type-tree
 * generation, reference remapping and strong-reference collection. Each call builds its own cache,
 * backend or functor on the stack, so calls share no state. Only the remap path consults the
 * persistent manager, through IsStoredInFile.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Whether some file holds the object: the persistent manager knows a path for it.
bool IsStoredInFile(int instanceID) {
  // A missing manager is tolerated: every id then counts as not stored in a file.
  PersistentManager* manager = GetPersistentManager();
  return manager != nullptr && !manager->InstanceIDToPathName(instanceID).empty();
}

}  // namespace

void WriteObjectToVector(Object& object, std::vector<uint8_t>* data, uint32_t options) {
  data->clear();
  MemoryCacher cache(*data, 0);
  BinaryWriteTransfer transfer(options, kNoBuildTarget);
  transfer.SetCache(cache);
  object.TransferWrite(transfer);
  // The position is taken before CompleteWriting, so a flush that leaves the vector longer or
  // shorter than what the transfer wrote is caught by the comparison.
  const size_t written = transfer.GetCacheWriter().GetPosition();
  if (!transfer.CompleteWriting() || written != data->size()) ErrorString("Error while writing serialized data.");
}

bool ReadObjectFromVector(Object* object, const std::vector<uint8_t>& data, uint32_t options) {
  // A cache that is only read never changes its vector.
  MemoryCacher cache(const_cast<std::vector<uint8_t>&>(data), data.size());
  BinaryReadTransfer transfer(options);
  transfer.SetCache(cache, 0, data.size());
  object->TransferRead(transfer);
  // Only overruns fail: a final position of 10 on 12 bytes passes, while 14 on 12 is reported.
  if (transfer.EndReading() > data.size()) {
    ErrorString("Error while reading serialized data.");
    return false;
  }
  return true;
}

void CopySerialized(Object& source, Object& destination) {
  std::vector<uint8_t> data;
  WriteObjectToVector(source, &data, 0);
  // The empty state comes before the data is replaced, so nothing read is lost.
  destination.ClearState();
  ReadObjectFromVector(&destination, data, 0);
  // PostLoad comes last, so the destination sees its complete new state.
  destination.PostLoad(kPostLoadCreated);
}

void GenerateTypeTree(Object& object, TypeTree* tree, uint32_t options) {
  tree->Reset();
  // A class without registered RTTI gives size 0, so the offset check in the backend never passes
  // and no node gets an offset.
  const RTTI* rtti = Object::GetRTTI(object.GetClassID());
  TypeTreeTransfer transfer(*tree, options, &object, rtti ? rtti->size : 0);
  object.TransferTypeTree(transfer);
}

void RemapInstanceIDs(Object& object, const RemapFunctorVectorMap::InstanceIDMap& map, int functorOptions) {
  RemapFunctorVectorMap functor(map, functorOptions, &IsStoredInFile);
  PPtrRemapTransfer transfer(functor, true, 0);
  object.TransferRemap(transfer);
}

void CollectPPtrs(Object& object, std::set<int>* collected) {
  IDCollectorFunctor functor(*collected);
  // The walk starts from the object's own id with the strong bit, so the functor follows the
  // object itself first.
  functor.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}
