// Lens flares: the flare texture tinted by the vertex colour, added to the
// image over everything (flares are never hidden by the depth buffer; the
// flare manager tests their visibility itself).
Shader "Hidden/Internal-Flare" {
  SubShader {
    Tags { "ForceSupported" = "True" "Queue" = "Overlay" }
    Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off } Blend One One
    Pass {
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
      SetTexture [_FlareTexture] { combine primary * texture, primary * texture }
    }
  }
  Fallback Off
}
