// The tinted quarter-size copy: the image times the main colour (the flash
// level in r, g and b, a quarter of tint alpha in a).
Shader "Hidden/Effects/FlashGlowDownsample" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
  Fallback Off
}
