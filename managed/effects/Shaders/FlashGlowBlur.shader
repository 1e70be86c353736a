// Four taps of the multi-tap blit, each weighted by the main colour's
// alpha and summed: the cone widens and, above a quarter, brightens. The
// stages take the taps' mean (each mixes its tap in by 1 / (stage + 1)),
// the last one scales it by four times the alpha.
Shader "Hidden/Effects/FlashGlowBlur" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Color ("Blur weight", Color) = (1, 1, 1, 0.25)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.5) combine texture lerp(constant) previous }
      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.3333333) combine texture lerp(constant) previous }
      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.25) combine texture lerp(constant) previous }
      SetTexture [_MainTex] { constantColor [_Color] combine previous * constant alpha quad }
    }
  }
  Fallback Off
}
