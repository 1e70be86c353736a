// The overlay's fixed-function form: each layer mixed over the image at
// its mean strength. Placements and per-frame strengths need a per-pixel program.
Shader "Hidden/Effects/RandomOverlayPrimary" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _FlickerTex ("Flicker layer", 2D) = "black" {}
    _JumpTex ("Jump layer", 2D) = "black" {}
    _FlickerPlacement ("Flicker offset and tiling", Vector) = (0, 0, 1, 1)
    _JumpPlacement ("Jump offset and tiling", Vector) = (0, 0, 1, 1)
    _OverlayStrength ("Flicker and jump strength", Vector) = (0.15, 0.15, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_FlickerTex] { constantColor (0, 0, 0, 0.15) combine texture lerp(constant) previous }

    }
  }
  Fallback Off
}
