// The full-size pass over the camera's depth texture. Reading depth needs
// a program and the depth format; the fixed-function pass copies the image.
Shader "Hidden/KorvoScript/DepthOverlayPass" {
  Properties { _MainTex ("Image", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
