/*
 * Turns the described fields of a compressed animation clip into their stored compressed form by a
 * round trip through a real clip. The fields are encoded with the flag cleared, read into a fresh
 * AnimationClip, flagged compressed, written by the clip's own transfer and decoded back into
 * fields. Other classes, unflagged clips and clips without rotation curves pass through unchanged.
 */
#include "Tools/BundleBuilder/ClipDescription.h"

#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

struct ClipDeleter {
  void operator()(AnimationClip* clip) const { DestroySingleObject(clip); }
};

bool IsMarkedCompressed(const OrderedJson& value) {
  // The flag counts as set when it is true or any nonzero number, so 1 marks the clip compressed
  // and 0 does not.
  if (value.is_boolean()) return value.get<bool>();
  return value.is_number() && value.get<double>() != 0.0;
}

}  // namespace

bool CompressDescribedClip(int classID, const ClassLayout& layout, OrderedJson& fields, std::string& reason) {
  if (classID != ClassID(AnimationClip)) return true;
  const auto compressed = fields.find("m_Compressed");
  if (compressed == fields.end() || !IsMarkedCompressed(*compressed)) return true;
  const auto rotations = fields.find("m_RotationCurves");
  if (rotations == fields.end() || !rotations->is_array() || rotations->empty()) return true;
  // Read as a plain clip (its rotation curves as keys) ...
  OrderedJson plain = fields;
  // Clearing the flag, while keeping its JSON kind, makes the encoded bytes describe plain key
  // curves that the clip can read.
  plain["m_Compressed"] = compressed->is_boolean() ? OrderedJson(false) : OrderedJson(0);
  std::vector<uint8_t> bytes;
  if (!EncodeObjectBytes(layout.tree, plain, bytes, reason)) return false;
  // ClipDeleter destroys the temporary clip on every return path, including the failures below.
  std::unique_ptr<AnimationClip, ClipDeleter> clip(
      static_cast<AnimationClip*>(Object::CreateInstance(ClassID(AnimationClip))));
  if (!clip) {
    reason = "no AnimationClip class is registered";
    return false;
  }
  clip->Reset();
  if (!ReadObjectFromVector(clip.get(), bytes)) {
    reason = "the clip's fields do not read back as an animation clip";
    return false;
  }
  // ... then written compressed by the clip itself.
  clip->SetCompressed(true);
  bytes.clear();
  WriteObjectToVector(*clip, &bytes);
  return DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), fields, reason);
}
