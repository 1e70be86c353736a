// The depth mode's lookup: the channel curves of _CurveTex near and of
// _DepthChannelTex far, mixed by _DepthCurveTex over the camera's depth.
// Dependent reads and depth need a program; the pass copies the image.
Shader "Hidden/KorvoScript/CurveDepthLookup" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CurveTex ("Curves", 2D) = "white" {}
    _DepthCurveTex ("Depth curve", 2D) = "white" {}
    _DepthChannelTex ("Depth curves", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
