Shader "Korvo/HUD Bar" {
  Properties {
    _MainTex ("Ramp", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
    _Cutoff ("Fill", Range(0, 1)) = 0.5
  }
  SubShader {
    Tags { "Queue" = "Overlay" }
    Pass {
      ZWrite Off ZTest Always Cull Off Lighting Off Fog { Mode Off }
      AlphaTest Greater [_Cutoff]
      SetTexture [_MainTex] { constantColor [_Color] combine constant, texture }
    }
  }
}
