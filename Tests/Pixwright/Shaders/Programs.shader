Shader "Korvo/Programs" {
  Properties {
    _MainTex ("Texture", 2D) = "gray" { Matrix [_Rotation] }
    _BumpMap ("Normals", 2D) = "bump" {}
    _Cube ("Reflection", Cube) = "_Skybox" { TexGen CubeReflect }
  }
  SubShader {
    Tags { "Queue" = "Geometry+1" }
    Pass {
      Name "FORWARD"
      BindChannels {
        Bind "vertex", vertex
        Bind "normal", normal
        Bind "texcoord", texcoord0
        Bind "texcoord1", texcoord1
        Bind "tangent", texcoord2
      }
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "DIRECTIONAL" "LIGHTMAP_OFF" }
          Bind "vertex" Vertex
          Bind "tangent" ATTR14
          Vector 5 [_MainTex_ST]
          Matrix 0 [_Object2World]
          Matrix 4 [_World2Object] 3
          Float 9 [_Scale]
          "!!ARBvp1.0
# placeholder text of a vertex program
END"
        }
        SubProgram "gles " {
          Keywords { "POINT" }
          ConstBuffer "$Globals" 64
          Vector 0 [_Color]
          BindCB "$Globals" 0
          "!!GLES"
        }
      }
      Program "fp" {
        SubProgram {
          SetTexture 0 [_MainTex] 2D
          SetTexture [_BumpMap] 2D
          "!!ARBfp1.0 END"
        }
      }
    }
    GrabPass { Name "grab" "_GrabTexture" Tags { "LightMode" = "Always" } }
    UsePass "Korvo/VertexLit/BASE"
  }
  Dependency "BaseMap" = "Korvo/VertexLit"
  Fallback "Korvo/VertexLit"
}
