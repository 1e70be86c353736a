// The curve grading's lookup through _CurveTex (rows 0 to 2: red, green,
// blue). The lookup is a dependent texture read, which needs a program;
// the fixed-function pass copies the image.
Shader "Hidden/KorvoScript/CurveLookup" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CurveTex ("Curves", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
