// The depth of field's own passes: 3 writes each pixel's blur into the
// image, 6 reduces, 10 reduces without the bright spots, 11 extracts them
// for the sprites, 0 and 2 composite the background (2 shows it), 5 keeps
// the foreground's blur, 4 and 1 composite the foreground, and 8 adds the
// drawn sprites onto its target. 7 and 9 hold their places and are not
// used. Depth, the blur terms and the spot extraction need programs: pass 3
// writes no blur (alpha 0: a scene wholly in focus), 8 adds in full, and
// the others copy their image.
Shader "Hidden/KorvoScript/FocusMain" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _ForegroundExtrude ("Foreground extrude", Float) = 1.15
    _CurveParams ("Curve parameters", Vector) = (1, 1, 0, 0.1)
    _TexelSize ("Texel size", Vector) = (0, 0, 0, 0)
    _FlareThreshold ("Bokeh threshold", Vector) = (0.1, 0.55, 0.95, 0)
    _MediumTex ("Medium", 2D) = "black" {}
    _DefocusTex ("Defocus", 2D) = "black" {}
    _ForegroundTex ("Foreground", 2D) = "black" {}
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
      SetTexture [_MainTex] { constantColor (0, 0, 0, 0) combine texture, constant }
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
      Blend One One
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
  }
  Fallback Off
}
