#pragma once
// The built-in fallback shader: magenta, drawn whatever the device supports.
namespace Pixwright {
const char kDefaultShaderSource[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off "
    "SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";
}
