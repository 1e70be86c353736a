// The floating score and combo texts: the text colour with the glyph atlas
// as alpha, drawn over everything (the cube sits between the camera and
// the points its popups start from).
Shader "Game/Popup Text" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
      Color [_Color]
      SetTexture [_MainTex] { combine primary, texture * primary }
    }
  }
  Fallback Off
}
