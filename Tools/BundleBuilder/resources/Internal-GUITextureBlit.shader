// GUI blits: the texture tinted by the vertex colour, not doubled.
Shader "Hidden/Internal-GUITextureBlit" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
      BindChannels { Bind "vertex", vertex Bind "color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine primary * texture, primary * texture }
    }
  }
  Fallback Off
}
