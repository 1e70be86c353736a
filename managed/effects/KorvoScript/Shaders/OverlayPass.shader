// Pass 0, the prepass: the image squared (bright parts kept, dark ones
// lowered). Pass 1, the final pass: the image x (1 - final value).
Shader "Hidden/KorvoScript/OverlayPass" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _FinalValue ("Final value", Float) = 0.2
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture * texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_FinalValue], [_FinalValue], [_FinalValue], 0) combine texture * one - constant, texture }
    }
  }
  Fallback Off
}
