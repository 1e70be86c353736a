// The mirror: the reflection texture projected from the surface's vertex
// positions through the matrix the mirror script writes (object space to
// the texture's 0 .. 1), tinted by the base colour.
Shader "Effects/PlanarMirror" {
  Properties {
    _Color ("Tint", Color) = (1, 1, 1, 1)
    _ReflectionTex ("Reflection", 2D) = "white" { TexGen ObjectLinear }
  }
  SubShader {
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_ReflectionProjection] constantColor [_Color] combine texture * constant }
    }
  }
  Fallback Off
}
