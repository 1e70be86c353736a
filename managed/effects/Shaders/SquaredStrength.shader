// The image with its strength: fixed-function stages read colours, not
// floats, so this device's pass is the nearest form, the image unchanged.
Shader "Hidden/Effects/SquaredStrength" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Strength ("Squared strength", Float) = 0.04
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
