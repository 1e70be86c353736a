// Internal calls of KorvoEngine.BitStream, and the network view member of
// KorvoEngine.GameObject. A stream is bound to the engine's state packer
// only while "OnSerializeNetworkView" runs (Runtime/Mono/NetworkScripting.cpp);
// a stream kept past that call raises instead of reaching the packer.
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// The two failures raise different exceptions: a null managed stream raises a null reference, and
// a stream with no packer in its record pointer raises InvalidOperationException.
NetworkStatePacker& SelfPacker(MonoObject* self) {
  if (!self) RaiseNullReferenceException("%s", "The BitStream is null");
  auto* packer = static_cast<NetworkStatePacker*>(GetRecordPointer(self));
  if (!packer)
    RaiseMonoException("System", "InvalidOperationException", "%s",
                       "The BitStream can only be used inside the OnSerializeNetworkView call it was passed to.");
  return *packer;
}

// isWriting is the negation of IsReading, so exactly one of the two is true for a bound stream.
mono_bool BitStream_get_isReading(MonoObject* self) { return SelfPacker(self).IsReading(); }
mono_bool BitStream_get_isWriting(MonoObject* self) { return !SelfPacker(self).IsReading(); }

// A managed bool is one byte.
void BitStream_Serializeb(MonoObject* self, uint8_t* value) {
  NetworkStatePacker& packer = SelfPacker(self);
  // The byte is turned into a bool and serialized, then written back as 0 or 1, so a value read
  // from the packer reaches the managed bool, and a written byte of 5 comes back as 1.
  bool flag = *value != 0;
  packer.Serialize(flag);
  *value = flag ? 1 : 0;
}

// The char, int and uint forms hand the managed value to the packer by reference, so reading fills
// it in place.
void BitStream_Serializec(MonoObject* self, uint8_t* value) { SelfPacker(self).Serialize(*value); }
void BitStream_Serializei(MonoObject* self, int32_t* value) { SelfPacker(self).Serialize(*value); }
void BitStream_Serializeu(MonoObject* self, uint32_t* value) { SelfPacker(self).Serialize(*value); }
// The float, vector and quaternion forms pass maxDelta through to the packer together with the
// value.
void BitStream_Serializef(MonoObject* self, float* value, float maxDelta) {
  SelfPacker(self).Serialize(*value, maxDelta);
}
void BitStream_Serializev(MonoObject* self, Vector3f* value, float maxDelta) {
  SelfPacker(self).Serialize(*value, maxDelta);
}
void BitStream_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta) {
  SelfPacker(self).Serialize(*value, maxDelta);
}
void BitStream_Serializen(MonoObject* self, NetworkViewID* value) { SelfPacker(self).Serialize(*value); }

void BitStream_Serializes(MonoObject* self, MonoArray* bytes) {
  NetworkStatePacker& packer = SelfPacker(self);
  // The packer is resolved before the array is checked, so a stale stream raises
  // InvalidOperationException even when the array is null.
  if (!bytes) RaiseNullReferenceException("%s", "The byte array is null");
  const uintptr_t length = mono_array_length(bytes);
  // The wire form's length is an int.
  if (length > 0x7fffffff) RaiseMonoException("System", "ArgumentException", "%s", "The byte array is too long");
  // The address of element 0 with element size 1 is the start of the byte data; for example, a
  // 16-byte array is serialized as 16 bytes.
  packer.Serialize(reinterpret_cast<uint8_t*>(mono_array_addr_with_size(bytes, 1, 0)), static_cast<int>(length));
}

// Returns the wrapper of the game object's NetworkView component; a destroyed game object raises.
MonoObject* GameObject_get_networkView(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return ObjectToScriptingObject(QueryComponentByClassID(*gameObject, ClassID(NetworkView)));
}

// BitStream entries; each serialize name ends in the letter that the managed side uses for its
// overload.
const InternalCall kBitStreamCalls[] = {
    {"KorvoEngine.BitStream::get_isReading", SCRIPTING_CALL(BitStream_get_isReading)},
    {"KorvoEngine.BitStream::get_isWriting", SCRIPTING_CALL(BitStream_get_isWriting)},
    {"KorvoEngine.BitStream::Serializeb", SCRIPTING_CALL(BitStream_Serializeb)},
    {"KorvoEngine.BitStream::Serializec", SCRIPTING_CALL(BitStream_Serializec)},
    {"KorvoEngine.BitStream::Serializei", SCRIPTING_CALL(BitStream_Serializei)},
    {"KorvoEngine.BitStream::Serializeu", SCRIPTING_CALL(BitStream_Serializeu)},
    {"KorvoEngine.BitStream::Serializef", SCRIPTING_CALL(BitStream_Serializef)},
    {"KorvoEngine.BitStream::Serializev", SCRIPTING_CALL(BitStream_Serializev)},
    {"KorvoEngine.BitStream::Serializeq", SCRIPTING_CALL(BitStream_Serializeq)},
    {"KorvoEngine.BitStream::Serializen", SCRIPTING_CALL(BitStream_Serializen)},
    {"KorvoEngine.BitStream::Serializes", SCRIPTING_CALL(BitStream_Serializes)},
};

const InternalCall kGameObjectNetworkCalls[] = {
    {"KorvoEngine.GameObject::get_networkView", SCRIPTING_CALL(GameObject_get_networkView)},
};

}  // namespace

// Both tables are exposed for registration, the GameObject one holding only the network view
// getter.
InternalCallTable GetBitStreamBindings() { return MakeInternalCallTable(kBitStreamCalls); }
InternalCallTable GetGameObjectNetworkBindings() { return MakeInternalCallTable(kGameObjectNetworkCalls); }
