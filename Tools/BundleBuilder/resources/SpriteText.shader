// Sprite texts: the vertex colour (the text's colour) with the glyph atlas as alpha.
Shader "Sprite/Text" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    BindChannels {
      Bind "Vertex", vertex
      Bind "TexCoord", texcoord
      Bind "Color", color
    }
    Pass {
      SetTexture [_MainTex] { combine primary, texture * primary }
    }
  }
  Fallback Off
}
