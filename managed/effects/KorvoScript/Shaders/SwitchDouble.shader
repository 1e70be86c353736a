// Mode 2: the image doubled (clamped).
Shader "Hidden/KorvoScript/SwitchDouble" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture double }
    }
  }
  Fallback Off
}
