#pragma once
// The device's channel vocabulary: a mesh's vertex channels (sources), a
// pass's vertex inputs (targets) and which source feeds which target as the
// device draws it. The shader library builds these bindings from shader
// text (ChannelBindingSet); the device only reads them.
#include <cstdint>

// Source channels of a mesh.
enum VertexChannel {
  kVertexChannelNone = -1,
  kVertexChannelPosition = 0,
  kVertexChannelNormal = 1,
  kVertexChannelColor = 2,
  kVertexChannelTexCoord0 = 3,
  kVertexChannelTexCoord1 = 4,
  kVertexChannelTangent = 5,
  kVertexChannelCount = 6,
};

// Target slots of a pass: 1 position, 2 colour, 3 normal, 4 texture
// coordinates of every stage, 5..12 those of stage 0..7, 13..28 generic
// attributes 0..15; slot 0 has no named target.
enum ShaderChannelTarget {
  kShaderChannelNone = 0,
  kShaderChannelVertex = 1,
  kShaderChannelColor = 2,
  kShaderChannelNormal = 3,
  kShaderChannelTexCoordAll = 4,
  kShaderChannelTexCoord0 = 5,
  kShaderChannelAttrib0 = 13,
  kShaderChannelTargetCount = 29,
};

// The source channel of each target slot (-1: unbound), with the masks of
// bound targets and used sources.
struct VertexChannelBindings {
  int source[kShaderChannelTargetCount];
  uint32_t targetMask = 0;
  uint32_t sourceMask = 0;
  // True while every bound slot holds its standard source.
  bool isIdentity = true;

  VertexChannelBindings() {
    for (int& slot : source) slot = -1;
  }
};
