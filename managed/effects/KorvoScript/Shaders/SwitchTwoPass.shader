// Mode 5: pass 0 halves the image into a temporary; pass 1 doubles it
// back, pass 2 quadruples it (twice the image).
Shader "Hidden/KorvoScript/SwitchTwoPass" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 1) combine texture * constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture double }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture quad }
    }
  }
  Fallback Off
}
