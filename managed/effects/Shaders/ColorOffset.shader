// Adds amount x offset to the image. The device clamps constant colours to
// 0 .. 1, so the raised part is added in one stage and the lowered part
// subtracted in the next (the script splits the scaled offset).
Shader "Hidden/Effects/ColorOffset" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Amount ("Amount", Float) = 0.5
    _Offset ("Offset", Color) = (0, 0, 0, 0)
    _OffsetRaise ("Raised part of amount x offset", Color) = (0, 0, 0, 0)
    _OffsetLower ("Lowered part of amount x offset", Color) = (0, 0, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_OffsetRaise] combine texture + constant }
      SetTexture [_MainTex] { constantColor [_OffsetLower] combine previous - constant }
    }
  }
  Fallback Off
}
