// The image multiplied by the effect's texture, stretched over it.
Shader "Hidden/Effects/SingleTexture" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _EffectTex ("Texture", 2D) = "white" {}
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
