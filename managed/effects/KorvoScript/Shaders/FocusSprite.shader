// One bokeh sprite per texel of the bright-spot buffer, added onto the
// scratch buffer. A sprite's four vertices share their cell's position and
// its corner rides in uv, which only a program can spread into a quad of
// _BokehScale; under fixed function the quads keep no area and add nothing.
Shader "Hidden/KorvoScript/FocusSprite" {
  Properties {
    _MainTex ("Shape", 2D) = "white" {}
    _BokehSource ("Spots", 2D) = "black" {}
    _BokehScale ("Scale", Vector) = (0, 0, 0.5, 0.5)
    _CompositeIntensity ("Intensity", Float) = 0.15
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Blend One One
      SetTexture [_MainTex] { constantColor ([_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity]) combine texture * constant }
    }
  }
  Fallback Off
}
