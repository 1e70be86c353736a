// Two passes drawn in turn over the destination: a copy of the image, then
// the destination multiplied by a half grey (a second pass over the first).
Shader "Hidden/Effects/TwoPassDarken" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend DstColor Zero
      SetTexture [_MainTex] { constantColor (0.5, 0.5, 0.5, 0.5) combine constant }
    }
  }
  Fallback Off
}
