#pragma once
// Which mesh vertex channel feeds which vertex input of a pass: the device's
// bindings (Runtime/GfxDevice/VertexChannels.h, which also names the
// channels and slots) as the shader library builds them from shader text.
#include "Runtime/GfxDevice/VertexChannels.h"

struct ChannelBindingSet : VertexChannelBindings {
  void Bind(int sourceChannel, int target);
  void Unbind(int target);
  // Binds every bound slot of other into the same slot here.
  void MergeFrom(const ChannelBindingSet& other);
  void UpdateIdentity();
};
