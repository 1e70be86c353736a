// The glow's composite shader. _MainTex is the glow, _SourceTex the camera
// image. Pass 0: image + glow x intensity; pass 1: the image mixed towards
// the glow by the intensity; pass 2: a plain copy (the downsampling).
Shader "Hidden/KorvoScript/GlowComposite" {
  Properties {
    _MainTex ("Glow", 2D) = "black" {}
    _SourceTex ("Image", 2D) = "black" {}
    _CompositeIntensity ("Intensity", Float) = 1
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity], 0) combine texture * constant }
      SetTexture [_SourceTex] { combine texture + previous, texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_SourceTex] { combine texture }
      SetTexture [_MainTex] { constantColor ([_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity], [_CompositeIntensity]) combine texture lerp(constant) previous, previous }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
