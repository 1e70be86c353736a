// Draws the new frame over the running blend in the accumulation texture
// with the weight: blending, so the pass never samples its own target.
// The weight reaches the stage as a grey colour (_WeightColor).
Shader "Hidden/Effects/FrameAccumulation" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _AccumTex ("Accumulation", 2D) = "white" {}
    _Weight ("Weight of the new frame", Float) = 1
    _WeightColor ("Weight as a colour", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { constantColor [_WeightColor] combine texture, constant }
    }
  }
  Fallback Off
}
