Shader "Sample/Vertex Colored" {
  SubShader {
    Pass {
      Cull Off
      BindChannels { Bind "Vertex", vertex Bind "Color", color }
    }
  }
}
