// The image that the levels effect reduces: a copy.
Shader "Hidden/Effects/LevelsFirstPass" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
