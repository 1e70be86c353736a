// The image scaled by twice one minus the adapted level: a mid-grey level
// leaves it as it is, a dark one brightens it, a bright one darkens it.
Shader "Hidden/Effects/LevelsApply" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _LevelTex ("Adapted level", 2D) = "grey" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_LevelTex] { combine previous * one - texture double, previous }
    }
  }
  Fallback Off
}
