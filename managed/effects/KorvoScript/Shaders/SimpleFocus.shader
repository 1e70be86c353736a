// Depth of field about a focal plane, from the camera's depth texture.
// Pass 0 writes the foreground's blur into alpha, 3 blurs the foreground
// along _Offsets, 7 brings it back to full size, 5 writes the background's
// blur over the foreground layer's, 6 blurs the background, 1 composites
// and 4 shows the focus. Depth and offset sampling need programs: the
// blurs, the upsampling and the composites copy the image, pass 0 copies
// it, and pass 5 takes the image's colour with the foreground layer's
// alpha (the part of its look that needs no depth).
Shader "Hidden/KorvoScript/SimpleFocus" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _ForegroundTex ("Foreground", 2D) = "black" {}
    _BackgroundTex ("Background", 2D) = "black" {}
    _FocusCurve ("Focus curve", Vector) = (0, 0.2, 1, 1)
    _Offsets ("Offsets", Vector) = (0, 0, 0, 0)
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
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_ForegroundTex] { combine previous, texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
