// The streak passes. 0 and 3: copies; 1: the horizontal stretch by
// _StretchWidth along _Offsets, a copy here (sampling along the width needs
// a program); 2: the flare bright pass, the image tinted with the streak
// tint (the flare threshold vector needs a program).
Shader "Hidden/KorvoScript/GlowStretch" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _Offsets ("Offsets", Vector) = (0, 0, 0, 0)
    _FlareThreshold ("Flare threshold", Vector) = (0.3, 1.4285714, 0, 0)
    _StreakTint ("Streak tint", Color) = (1, 1, 1, 1)
    _StretchWidth ("Stretch width", Float) = 3.5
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
      SetTexture [_MainTex] { constantColor [_StreakTint] combine texture * constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
