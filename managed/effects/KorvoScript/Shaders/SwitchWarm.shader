// Mode 0: the image warmed, (r, 0.8 g, 0.6 b).
Shader "Hidden/KorvoScript/SwitchWarm" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor (1, 0.8, 0.6, 1) combine texture * constant }
    }
  }
  Fallback Off
}
