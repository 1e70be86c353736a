// Five passes: 0 to 2 the first passes, 3 the blur, 4 the composite. The
// occlusion term needs the depth-and-normals texture and per-pixel
// programs; this device's first passes write no occlusion (white), the
// blur copies the term it is given and the composite multiplies it in.
Shader "Hidden/Effects/DepthOcclusion" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RandomTex ("Random normals", 2D) = "grey" {}
    _OcclusionTex ("Occlusion term", 2D) = "white" {}
    _FarCorner ("Far corner", Vector) = (1, 1, 1, 0)
    _NoiseTiling ("Random texture tiling", Vector) = (1, 1, 0, 0)
    _Params ("Radius, threshold, 1 / falloff, strength", Vector) = (0.4, 0.01, 1, 1.5)
    _BlurStep ("Blur step", Vector) = (0, 0, 0, 0)
  }
  SubShader {
    Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Color (1, 1, 1, 1) SetTexture [_MainTex] { combine primary } }
    Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Color (1, 1, 1, 1) SetTexture [_MainTex] { combine primary } }
    Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Color (1, 1, 1, 1) SetTexture [_MainTex] { combine primary } }
    Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_OcclusionTex] { combine texture } }
    Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
      SetTexture [_OcclusionTex] { combine previous * texture } }
  }
  Fallback Off
}
