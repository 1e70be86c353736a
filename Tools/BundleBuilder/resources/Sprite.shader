// Sprites: the atlas tinted by the vertex colour (the sprite's colour).
Shader "Sprite/Atlas" {
  Properties {
    _MainTex ("Atlas", 2D) = "white" {}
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
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
  Fallback Off
}
