// Selective colour: pixels near _KeyColor become _TargetColor. The
// distance test needs a program; the fixed-function pass copies the image.
Shader "Hidden/KorvoScript/SelectiveColor" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _KeyColor ("Key colour", Color) = (1, 1, 1, 1)
    _TargetColor ("Target colour", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
