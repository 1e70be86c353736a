// The bright pass: the image less the bright value (never below 0). The
// threshold vector (threshold and its 1 / (1 - threshold) scale) needs a
// program and is not applied.
Shader "Hidden/KorvoScript/GlowBright" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Threshold ("Threshold", Vector) = (0.5, 2, 0, 0)
    _BrightValue ("Bright value", Float) = 0.5
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_BrightValue], [_BrightValue], [_BrightValue], 0) combine texture - constant }
    }
  }
  Fallback Off
}
