// Mode 4: the image at half its level.
Shader "Hidden/KorvoScript/SwitchHalf" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 1) combine texture * constant }
    }
  }
  Fallback Off
}
