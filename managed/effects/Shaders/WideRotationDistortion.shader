// The turn about the centre needs a per-pixel program; this device's pass
// is the nearest fixed-function form, the image unchanged. The rotation,
// centre-radius and angle properties are declared for the script.
Shader "Hidden/Effects/WideRotationDistortion" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CentreRadius ("Centre and radius", Vector) = (0.5, 0.5, 0.3, 0.3)
    _Angle ("Angle in radians", Float) = 0
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
