// The refractive water. Its tag tells the script the best mode it draws
// (the script's WATER_SIMPLE, WATER_REFLECTIVE and WATER_REFRACTIVE keywords
// publish the mode in use; the fixed-function device draws every pass).
// The refraction and the reflection are projected from the vertex positions
// through the viewing camera's matrix, the reflection laid over the
// refraction by the blend colour's alpha; the two wave layers scroll their
// texture through the wave matrices and darken the surface by their product.
Shader "Effects/RefractiveWater" {
  Properties {
    _ReflectionBlend ("Reflection share (alpha)", Color) = (1, 1, 1, 0.5)
    _RefractionTex ("Refraction", 2D) = "black" { TexGen ObjectLinear }
    _ReflectionTex ("Reflection", 2D) = "black" { TexGen ObjectLinear }
    _BumpMap ("Waves", 2D) = "white" {}
    _WaveScale ("Wave scale", Float) = 0.063
    WaveSpeed ("Wave speed", Color) = (19, 9, -16, -7)
  }
  SubShader {
    Tags { "WaterMode" = "Refractive" }
    Pass {
      SetTexture [_RefractionTex] { Matrix [_ReflectionProjection] combine texture }
      SetTexture [_ReflectionTex] { Matrix [_ReflectionProjection] constantColor [_ReflectionBlend]
        combine texture lerp (constant) previous }
    }
    Pass {
      Blend DstColor Zero
      SetTexture [_BumpMap] { Matrix [_WaveMatrix] combine texture }
      SetTexture [_BumpMap] { Matrix [_WaveMatrix2] combine texture * previous }
    }
  }
  Fallback Off
}
