// Image + blurred x the composite intensity - the second value.
Shader "Hidden/KorvoScript/OverlayCombine" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _OverlayTex ("Blurred", 2D) = "black" {}
    _CompositeIntensity ("Intensity", Float) = 0.375
    _SecondValue ("Second value", Float) = 0.1
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_OverlayTex] { constantColor ([_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity], 0) combine texture * constant }
      SetTexture [_MainTex] { combine texture + previous, texture }
      SetTexture [_MainTex] { constantColor ([_SecondValue], [_SecondValue], [_SecondValue], 0) combine previous - constant, previous }
    }
  }
  Fallback Off
}
