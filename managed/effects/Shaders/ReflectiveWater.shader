// The reflective water, one subshader per level of detail the script picks:
// 500, 400 and 300 the projected reflection under the two scrolling wave
// layers (the full, reflective and simple modes draw the same passes on the
// fixed-function device; the WATER_*_ON / _OFF keyword pairs select the
// per-pixel features it cannot run), 100 the plain water colour, 50 the
// surface seen from below in the underwater colour.
Shader "Effects/ReflectiveWater" {
  Properties {
    _BaseColor ("Water colour", Color) = (0.2, 0.4, 0.5, 1)
    _UnderwaterColor ("Underwater colour", Color) = (0.1, 0.3, 0.4, 1)
    _ReflectionTex ("Reflection", 2D) = "black" { TexGen ObjectLinear }
    _BumpMap ("Waves", 2D) = "white" {}
    _WaveTex ("Wave heights", 2D) = "gray" {}
    _WaveTex2 ("Second wave heights", 2D) = "gray" {}
    _WaveFrequency ("Wave frequency and speed", Color) = (0, 0, 0, 0)
    _WaveAmplitude ("Wave amplitude", Color) = (0, 0, 0, 0)
  }
  SubShader {
    LOD 500
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_ReflectionProjection] combine texture }
    }
    Pass {
      Blend DstColor Zero
      SetTexture [_BumpMap] { Matrix [_WaveMatrix] combine texture }
      SetTexture [_BumpMap] { Matrix [_WaveMatrix2] combine texture * previous }
    }
  }
  SubShader {
    LOD 400
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_ReflectionProjection] combine texture }
    }
    Pass {
      Blend DstColor Zero
      SetTexture [_BumpMap] { Matrix [_WaveMatrix] combine texture }
    }
  }
  SubShader {
    LOD 300
    Pass {
      SetTexture [_ReflectionTex] { Matrix [_ReflectionProjection] combine texture }
    }
  }
  SubShader {
    LOD 100
    Pass {
      SetTexture [_BumpMap] { constantColor [_BaseColor] combine constant }
    }
  }
  SubShader {
    LOD 50
    Pass {
      Cull Off
      SetTexture [_BumpMap] { constantColor [_UnderwaterColor] combine constant }
    }
  }
  Fallback Off
}
