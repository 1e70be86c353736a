// Mode 1: the image's colour inverted, its alpha kept.
Shader "Hidden/KorvoScript/SwitchInvert" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine one - texture, texture }
    }
  }
  Fallback Off
}
