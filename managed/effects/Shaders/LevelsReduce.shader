// One halving step: drawn at half size with bilinear filtering, each pixel
// is the mean of the 2 x 2 texels under it.
Shader "Hidden/Effects/LevelsReduce" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
