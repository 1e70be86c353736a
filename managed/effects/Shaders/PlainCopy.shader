// The image unchanged, in one pass.
Shader "Hidden/Effects/PlainCopy" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
