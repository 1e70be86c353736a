// The tiled water, one subshader per quality: 501 the reflection projected
// from eye space through the viewing camera's matrix (the tiles share one
// material, so the matrix cannot hold a tile's own transform) under the
// wave layer, 301 the reflection alone, 201 the plain colour. The
// WATER_EDGEBLEND_*, WATER_REFLECTION_* and TILES_DETAIL_* keywords select
// per-pixel features the fixed-function device does not run.
Shader "Effects/TiledWater" {
  Properties {
    _BaseColor ("Water colour", Color) = (0.2, 0.4, 0.5, 1)
    _ReflectionTex ("Reflection", 2D) = "black" { TexGen EyeLinear }
    _BumpMap ("Waves", 2D) = "white" {}
  }
  SubShader {
    LOD 501
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_TileReflectionProjection] combine texture }
    }
    Pass {
      Blend DstColor Zero
      SetTexture [_BumpMap] { Matrix [_WaveMatrix] combine texture }
    }
  }
  SubShader {
    LOD 301
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_TileReflectionProjection] combine texture }
    }
  }
  SubShader {
    LOD 201
    Pass {
      SetTexture [_BumpMap] { constantColor [_BaseColor] combine constant }
    }
  }
  Fallback Off
}
