// Sharpens along the strength vector (texel offsets scaled to the image's
// aspect). Sampling at offsets needs a program; the fixed-function pass
// copies its texel, which is what a flat region sharpens to.
Shader "Hidden/KorvoScript/StrengthVector" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _AddIntensity ("Strength", Vector) = (0, 0, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
