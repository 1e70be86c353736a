/* Alpha-blended, double-sided, with its own fog and a cutoff.
   /* Nested comments are fine here. */ */
Shader "Korvo/Transparent Cutout" {
  Properties {
    _Color ("Tint", Color) = (1, 1, 1, 0.5)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" { TexGen SphereMap }
    _Cutoff ("Alpha cutoff", Range (0, 1)) = 0.5
    _Offset ("Offset", Vector) = (0, 0, 0, 0)
    _Glow ("Glow", Float) = 2
  }
  Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    ZWrite Off
    Cull Off
    Blend SrcAlpha OneMinusSrcAlpha
    AlphaTest Greater [_Cutoff]
    ColorMask RGB
    Fog { Color (0, 0, 0, 0) Mode Linear Range 10, 100 }
    SubShader {
      Pass {
        ColorMaterial AmbientAndDiffuse
        Lighting Off
        SetTexture [_MainTex] { combine texture * primary }
        SetTexture [_MainTex] { constantColor (1, 1, 1, [_Glow]) combine previous lerp(texture) constant, previous alpha * texture alpha }
      }
    }
    SubShader {
      Pass {
        Offset -1, -1
        SetTexture [_MainTex] { combine texture }
      }
    }
  }
  Fallback Off
}
