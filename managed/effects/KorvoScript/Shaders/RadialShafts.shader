// Light shafts. Pass 0 composites by screen, 4 by adding; 1 smears radially
// about the light position; 2 masks from depth, 3 from the skybox render.
// The radial smear, the depth test and the sky comparison need programs:
// pass 1 copies, pass 2 keeps the image above the threshold, pass 3 the
// skybox above it; both composites give image + shafts x colour (screen
// and add differ little for the faint shafts they are meant for).
Shader "Hidden/KorvoScript/RadialShafts" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _SourceTex ("Shafts", 2D) = "black" {}
    _SkyTex ("Skybox", 2D) = "black" {}
    _BlurRadius ("Blur radius", Vector) = (0, 0, 0, 0)
    _LightPosition ("Light position", Vector) = (0.5, 0.5, 0, 0.75)
    _MaskThreshold ("Threshold", Float) = 0.25
    _ShaftsColor ("Shafts colour", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_SourceTex] { constantColor [_ShaftsColor] combine texture * constant }
      SetTexture [_MainTex] { combine texture + previous, texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_MaskThreshold], [_MaskThreshold], [_MaskThreshold], 0) combine texture - constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_SkyTex] { constantColor ([_MaskThreshold], [_MaskThreshold], [_MaskThreshold], 0) combine texture - constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_SourceTex] { constantColor [_ShaftsColor] combine texture * constant }
      SetTexture [_MainTex] { combine texture + previous, texture }
    }
  }
  Fallback Off
}
