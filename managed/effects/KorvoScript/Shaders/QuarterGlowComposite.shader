// The quarter glow's composite: image + max(glow - threshold, 0) x intensity.
Shader "Hidden/KorvoScript/QuarterGlowComposite" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _GlowTex ("Glow", 2D) = "black" {}
    _AddIntensity ("Intensity", Float) = 0.5
    _Threshold ("Threshold", Float) = 0
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_GlowTex] { constantColor ([_Threshold], [_Threshold], [_Threshold], 0) combine texture - constant }
      SetTexture [_GlowTex] { constantColor ([_AddIntensity], [_AddIntensity], [_AddIntensity], 0) combine previous * constant }
      SetTexture [_MainTex] { combine texture + previous, texture }
    }
  }
  Fallback Off
}
