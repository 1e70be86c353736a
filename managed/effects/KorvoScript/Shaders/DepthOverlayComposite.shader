// Image + max(blurred - full-size pass, 0) x intensity: what the blur
// spread beyond the full-size pass is added to the image.
Shader "Hidden/KorvoScript/DepthOverlayComposite" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _FullTex ("Full-size pass", 2D) = "black" {}
    _BlurredTex ("Blurred", 2D) = "black" {}
    _AddIntensity ("Intensity", Float) = 0.5
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_BlurredTex] { combine texture }
      SetTexture [_FullTex] { combine previous - texture }
      SetTexture [_FullTex] { constantColor ([_AddIntensity], [_AddIntensity], [_AddIntensity], 0) combine previous * constant }
      SetTexture [_MainTex] { combine texture + previous, texture }
    }
  }
  Fallback Off
}
