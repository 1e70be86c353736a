// Adds the glow over the destination, scaled by the main colour's alpha.
Shader "Hidden/Effects/FlashGlowComposite" {
  Properties {
    _MainTex ("Glow", 2D) = "white" {}
    _Color ("Strength", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant alpha }
    }
  }
  Fallback Off
}
