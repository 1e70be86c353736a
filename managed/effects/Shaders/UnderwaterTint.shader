// The underwater view: each of the two passes multiplies the image by the
// tint, so the picture arrives as image x tint x tint. The direction and
// strength of the script's smear along x and then y are per pixel; the
// fixed-function device takes the image unsmeared.
Shader "Hidden/Effects/UnderwaterTint" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _TintColor ("Tint", Color) = (0, 0, 1, 1)
    _Strength ("Strength", Float) = 0.125
    _Direction ("Direction", Color) = (1, 0, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_TintColor] combine texture * constant }
    }
  }
  Fallback Off
}
