/*
 * Records which source channel feeds each slot and keeps its summaries in step: masks of the bound
 * slots and source channels, and whether every binding is its channel's standard pair. Bind
 * narrows the identity flag as it goes, while Unbind has UpdateIdentity rescan every slot.
 */
#include "External/pixwright/Library/ChannelBindingSet.h"

namespace {

// The standard target of each source channel.
const int kStandardTarget[kVertexChannelCount] = {1, 3, 2, 5, 6, 7};

bool IsStandardPair(int sourceChannel, int target) {
  return sourceChannel >= 0 && sourceChannel < kVertexChannelCount && kStandardTarget[sourceChannel] == target;
}

}  // namespace

void ChannelBindingSet::Bind(int sourceChannel, int target) {
  // Targets come from parsed shader text: outside the slots nothing is bound.
  if (target < 0 || target >= kShaderChannelTargetCount) return;
  source[target] = sourceChannel;
  targetMask |= 1u << target;
  // Only channels 0..31 fit the 32-bit mask; other values are still stored in source.
  if (sourceChannel >= 0 && sourceChannel < 32) sourceMask |= 1u << sourceChannel;
  // Once false, the flag stays false here; only UpdateIdentity can raise it again.
  if (isIdentity) isIdentity = IsStandardPair(sourceChannel, target);
}

void ChannelBindingSet::Unbind(int target) {
  if (target < 0 || target >= kShaderChannelTargetCount) return;
  targetMask &= ~(1u << target);
  source[target] = -1;
  UpdateIdentity();
}

// A -1 source marks an unbound slot, so other's unbound slots leave this set's bindings as they
// are.
void ChannelBindingSet::MergeFrom(const ChannelBindingSet& other) {
  for (int target = 0; target < kShaderChannelTargetCount; ++target)
    if (other.source[target] != -1) Bind(other.source[target], target);
}

void ChannelBindingSet::UpdateIdentity() {
  isIdentity = true;
  for (int target = 0; target < kShaderChannelTargetCount; ++target) {
    if (source[target] != -1 && !IsStandardPair(source[target], target)) {
      isIdentity = false;
      return;
    }
  }
}
