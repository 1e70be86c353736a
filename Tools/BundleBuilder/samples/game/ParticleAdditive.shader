Shader "Sample/Particles Additive" {
  Properties { _MainTex ("Particle Texture", 2D) = "white" {} }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      ZWrite Off Cull Off Fog { Mode Off } Blend One One
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
