// Moves the previous level towards the current reduction by the rate
// (_AdaptationRate, the rate as a grey colour): previous + rate x
// (current - previous). The limits need a per-pixel program.
Shader "Hidden/Effects/LevelsAdapt" {
  Properties {
    _MainTex ("Previous level", 2D) = "white" {}
    _ReductionTex ("Current reduction", 2D) = "white" {}
    _Adaptation ("Rate and limits", Vector) = (0.02, 0.2, 0.6, 0)
    _AdaptationRate ("Rate as a colour", Color) = (0.02, 0.02, 0.02, 0.02)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_ReductionTex] { constantColor [_AdaptationRate] combine texture lerp(constant) previous }
    }
  }
  Fallback Off
}
