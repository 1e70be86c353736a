// Adds the flares, scaled by the add intensity, onto the target.
Shader "Hidden/KorvoScript/GlowAdd" {
  Properties {
    _MainTex ("Flares", 2D) = "black" {}
    _AddIntensity ("Intensity", Float) = 1
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor ([_AddIntensity], [_AddIntensity], [_AddIntensity], [_AddIntensity]) combine texture * constant }
    }
  }
  Fallback Off
}
