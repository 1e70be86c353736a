// Mode 3: pass 0 raises the image by the first parameter, pass 1 lowers
// it by it. The second parameter needs a program (it lies outside what a
// constant colour holds) and is not applied.
Shader "Hidden/KorvoScript/SwitchParameters" {
  Properties {
    _MainTex ("Image", 2D) = "white" {}
    _SwitchFirst ("First parameter", Float) = 0.2
    _SwitchSecond ("Second parameter", Float) = 18
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_SwitchFirst], [_SwitchFirst], [_SwitchFirst], 0) combine texture + constant }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor ([_SwitchFirst], [_SwitchFirst], [_SwitchFirst], 0) combine texture - constant }
    }
  }
  Fallback Off
}
