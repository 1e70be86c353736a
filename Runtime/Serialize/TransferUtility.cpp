#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void WriteObjectToVector(Object& object, std::vector<uint8_t>* data, uint32_t options) {
  data->clear();
  MemoryCacher cache(*data, 0);
  BinaryWriteTransfer transfer(options, kNoBuildTarget);
  transfer.SetCache(cache);
  object.TransferWrite(transfer);
  const size_t written = transfer.GetCacheWriter().GetPosition();
  if (!transfer.CompleteWriting() || written != data->size()) ErrorString("Error while writing serialized data.");
}

bool ReadObjectFromVector(Object* object, const std::vector<uint8_t>& data, uint32_t options) {
  // A cache that is only read never changes its vector.
  MemoryCacher cache(const_cast<std::vector<uint8_t>&>(data), data.size());
  BinaryReadTransfer transfer(options);
  transfer.SetCache(cache, 0, data.size());
  object->TransferRead(transfer);
  if (transfer.EndReading() > data.size()) {
    ErrorString("Error while reading serialized data.");
    return false;
  }
  return true;
}

size_t ReadObjectFromCacheRange(Object& object, CacheBase& cache, size_t start, size_t size, uint32_t options,
                                const ResourceImageGroup* images) {
  BinaryReadTransfer transfer(options);
  transfer.SetCache(cache, start, size);
  if (options & kSwapEndianess) {
    object.TransferSwappedRead(transfer);
  } else {
    if (images != nullptr) transfer.SetResourceImageGroup(*images);
    object.TransferRead(transfer);
  }
  const size_t read = transfer.EndReading() - start;
  if (read != size) {
    const int readBytes = static_cast<int>(read);
    const int expectedBytes = static_cast<int>(size);
    std::string message;
    if (object.GetClassID() == ClassID(MonoBehaviour))
      message = Format(
          "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d "
          "bytes)\nDid you #ifdef KORVO_EDITOR a section of your serialized properties in any of your scripts?",
          readBytes, expectedBytes);
    else
      message = Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                       object.GetClassName().c_str(), readBytes, expectedBytes);
    ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, kError, object.GetInstanceID());
  }
  return read;
}

void CopySerialized(Object& source, Object& destination) {
  std::vector<uint8_t> data;
  WriteObjectToVector(source, &data, 0);
  // The empty state comes before the data is replaced, so nothing read is lost.
  destination.ClearState();
  ReadObjectFromVector(&destination, data, 0);
  destination.PostLoad(4);
}

void GenerateTypeTree(Object& object, TypeTree* tree, uint32_t options) {
  tree->Reset();
  const RTTI* rtti = Object::GetRTTI(object.GetClassID());
  TypeTreeTransfer transfer(*tree, options, &object, rtti ? rtti->size : 0);
  object.TransferTypeTree(transfer);
}

void RemapInstanceIDs(Object& object, const RemapFunctorVectorMap::InstanceIDMap& map, int functorOptions) {
  RemapFunctorVectorMap functor(map, functorOptions);
  PPtrRemapTransfer transfer(functor, true, 0);
  object.TransferRemap(transfer);
}

void CollectPPtrs(Object& object, std::set<int>* collected) {
  IDCollectorFunctor functor(*collected);
  functor.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}
