Shader "Tests/Unlit Colour" {
  Properties { _Color ("Colour", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass { Lighting Off ZWrite Off ZTest Always Cull Off Fog { Mode Off } Color [_Color] }
  }
}
