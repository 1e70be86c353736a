#LINE 1
Shader "Korvo/Unlit" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader {
    Tags { RenderType = Opaque }
    Pass {
      Lighting Off
      ZTest LEqual
      Color (1, 1, 1)
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
  SubShader {
    Pass { SetTexture [_MainTex] }
  }
}
