// Edges from the depth-and-normals texture, pass 0 by a two-tap cross and
// pass 1 by depth alone, blended toward the background colour. Finding
// the edges needs a program; both fixed-function passes give what a
// region without edges shows: image x (1 - blend) + background x blend.
Shader "Hidden/KorvoScript/DepthContrast" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Sensitivity ("Sensitivity", Vector) = (1, 1, 1, 1)
    _BlendValue ("Blend", Float) = 0
    _BackgroundColor ("Background", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_BackgroundColor] combine constant }
      SetTexture [_MainTex] { constantColor ([_BlendValue], [_BlendValue], [_BlendValue], [_BlendValue]) combine previous lerp(constant) texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_BackgroundColor] combine constant }
      SetTexture [_MainTex] { constantColor ([_BlendValue], [_BlendValue], [_BlendValue], [_BlendValue]) combine previous lerp(constant) texture }
    }
  }
  Fallback Off
}
