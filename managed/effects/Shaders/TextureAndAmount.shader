// The image multiplied by the effect's texture; the amount is a float,
// which fixed-function stages cannot read (nearest form: full amount).
Shader "Hidden/Effects/TextureAndAmount" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _EffectTex ("Texture", 2D) = "white" {}
    _Amount ("Amount", Float) = 0
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_EffectTex] { combine previous * texture }
    }
  }
  Fallback Off
}
