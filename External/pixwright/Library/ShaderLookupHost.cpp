/*
 * Holds the installed shader lookup host, falling back to a built-in neutral one that finds
 * nothing.
 */
#include "External/pixwright/Library/ShaderLookupHost.h"

namespace Pixwright {
namespace {
ShaderLookupHost g_NeutralHost;
ShaderLookupHost* g_Host = &g_NeutralHost;
}  // namespace

ShaderLookupHost& GetShaderLookupHost() { return *g_Host; }
void SetShaderLookupHost(ShaderLookupHost* host) { g_Host = host ? host : &g_NeutralHost; }

}  // namespace Pixwright
