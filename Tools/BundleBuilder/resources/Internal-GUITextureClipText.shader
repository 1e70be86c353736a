// GUI text inside a clip rectangle: glyph alpha times the clip texture's.
Shader "Hidden/Internal-GUITextureClipText" {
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
      SetTexture [_MainTex] { combine primary, primary * texture alpha }
      SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
    }
  }
  Fallback Off
}
