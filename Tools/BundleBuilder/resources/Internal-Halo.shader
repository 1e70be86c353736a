// Halos: the vertex colour weighted by the falloff texture's alpha, added
// to the image, so that overlapping halos brighten each other.
Shader "Hidden/Internal-Halo" {
  SubShader {
    Tags { "ForceSupported" = "True" "Queue" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off } Blend One One
    Pass {
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
      SetTexture [_HaloFalloff] { combine primary * texture alpha, primary * texture alpha }
    }
  }
  Fallback Off
}
