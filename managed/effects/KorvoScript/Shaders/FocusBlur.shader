// The depth of field's blurs: 0 background, 1 and 2 foreground, 4 the
// medium buffer, each along _Offsets (hexagonal when the script turns the
// offsets); 3 mixes the low and medium buffers into the defocus buffer.
// Sampling along offsets needs a program: the blurs copy their texel (a
// flat region blurs to itself), and the foreground blurs do not read
// _ForegroundSource, which may be the buffer they draw into; pass 3 gives
// the mean of the two buffers (the mix by blur needs depth).
Shader "Hidden/KorvoScript/FocusBlur" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Offsets ("Offsets", Vector) = (0, 0, 0, 0)
    _LowTex ("Low", 2D) = "black" {}
    _MediumTex ("Medium", 2D) = "black" {}
    _ForegroundSource ("Foreground source", 2D) = "black" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MediumTex] { combine texture }
      SetTexture [_LowTex] { constantColor (0, 0, 0, 0.5) combine texture lerp(constant) previous }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
