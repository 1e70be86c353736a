// GUI textures inside a clip rectangle, tinted by the vertex colour (a
// white GUI colour shows the texture as it is); a second stage multiplies
// by the clip texture's alpha.
Shader "Hidden/Internal-GUITextureClip" {
  Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _GUIClipTexture ("Clip Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord0 Bind "TexCoord", texcoord1 }
      SetTexture [_MainTex] { combine primary * texture, primary * texture }
      SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
    }
  }
  Fallback Off
}
