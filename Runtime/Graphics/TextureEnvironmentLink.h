#pragma once
// The seam between a texture and the shader library's texture environments
// that use it: the texture keeps a list of these links (it never owns the
// environments) and pushes its mip bias, UV scale and whether it holds an
// image to sample through them.
#include "Runtime/BaseClasses/IntrusiveList.h"

class TextureEnvironmentListener {
 public:
  virtual void SetMipBiasFromTexture(float mipBias) = 0;
  virtual void SetUVScaleFromTexture(float u, float v) = 0;
  // The texture gained (true) or lost (false) the image that sampling reads.
  virtual void SetSampledFromTexture(bool hasImage) { (void)hasImage; }

 protected:
  ~TextureEnvironmentListener() = default;
};

typedef ListNode<TextureEnvironmentListener> TextureEnvironmentLink;
typedef List<TextureEnvironmentListener> TextureEnvironmentList;
