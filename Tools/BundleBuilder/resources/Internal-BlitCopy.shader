// Copies a texture to the screen unchanged (image filters and blits).
Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", any) = "" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
