// The image scaled by the fade value.
Shader "Hidden/KorvoScript/GlowFade" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _FadeValue ("Fade", Float) = 1
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_FadeValue], [_FadeValue], [_FadeValue], [_FadeValue]) combine texture * constant }
    }
  }
  Fallback Off
}
