// A one-sided flat colour: faces seen from behind are culled.
Shader "Test/OneSidedColor" {
  Properties {
    _Color ("Colour", Color) = (1, 0, 0, 1)
  }
  SubShader {
    Pass {
      Cull Back
      Color [_Color]
    }
  }
  Fallback Off
}
