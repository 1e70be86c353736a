// One direction of a separable blur along _Offsets. Sampling at offsets
// needs a program; the fixed-function pass copies its texel (a flat
// region blurs to itself).
Shader "Hidden/KorvoScript/OffsetBlur" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Offsets ("Offsets", Vector) = (0, 0, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
