#pragma once
// Vertex channel names of the shader language.

// The VertexChannel (0 vertex .. 5 tangent) of a channel name, compared
// after ASCII upper-casing; -1 for any other name.
int ParseShaderChannelName(const char* name);
