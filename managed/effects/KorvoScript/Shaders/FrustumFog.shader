// Fog by distance and height along each pixel's view ray, rebuilt from the
// camera's depth texture and the frustum-corner row that each vertex's z
// names. Pass 0: distance and height, 1: distance only, 2: height only.
// Depth needs a program; every fixed-function pass gives what the fog
// shows at its full density: image x (1 - density) + fog colour x density.
Shader "Hidden/KorvoScript/FrustumFog" {
  Properties {
    _MainTex ("Image", 2D) = "black" {}
    _FogDensity ("Density", Float) = 0.01
    _FogColor ("Fog colour", Color) = (0.5, 0.5, 0.5, 1)
    _FogDistance ("Distance", Vector) = (0, 0, 0, 0)
    _FogHeight ("Height", Vector) = (0, 0, 0, 0)
    _CameraPosition ("Camera position", Vector) = (0, 0, 0, 0)
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_FogColor] combine constant }
      SetTexture [_MainTex] { constantColor ([_FogDensity], [_FogDensity], [_FogDensity], [_FogDensity]) combine previous lerp(constant) texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_FogColor] combine constant }
      SetTexture [_MainTex] { constantColor ([_FogDensity], [_FogDensity], [_FogDensity], [_FogDensity]) combine previous lerp(constant) texture }
    }
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_FogColor] combine constant }
      SetTexture [_MainTex] { constantColor ([_FogDensity], [_FogDensity], [_FogDensity], [_FogDensity]) combine previous lerp(constant) texture }
    }
  }
  Fallback Off
}
