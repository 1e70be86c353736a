// Clears the shafts mask's outer texels to black, so the smear never
// drags the clamped edge inwards.
Shader "Hidden/KorvoScript/ShaftsClear" {
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Color (0, 0, 0, 0)
    }
  }
  Fallback Off
}
