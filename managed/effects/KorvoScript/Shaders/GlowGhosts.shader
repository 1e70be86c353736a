// Four ghosts of the image, each tinted with its colour and summed (pass
// 0 writes the first, passes 1 to 3 add theirs). The ghosts' mirrored and
// scaled placements need a program; here they lie over the image.
Shader "Hidden/KorvoScript/GlowGhosts" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _Tint1 ("Tint 1", Color) = (1, 1, 1, 1)
    _Tint2 ("Tint 2", Color) = (1, 1, 1, 1)
    _Tint3 ("Tint 3", Color) = (1, 1, 1, 1)
    _Tint4 ("Tint 4", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_Tint1] combine texture * constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor [_Tint2] combine texture * constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor [_Tint3] combine texture * constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor [_Tint4] combine texture * constant }
    }
  }
  Fallback Off
}
