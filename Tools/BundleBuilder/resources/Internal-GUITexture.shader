// GUI textures: the texture tinted by the vertex colour, doubled so that
// mid-grey is the texture's own colour.
Shader "Hidden/Internal-GUITexture" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Tags { "ForceSupported" = "True" "Queue" = "Overlay" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }
    }
  }
  Fallback Off
}
