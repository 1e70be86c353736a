/*
 * Holds the installed grab host, with a neutral default standing in whenever none is set, so
 * lookups never return null.
 */
#include "External/pixwright/Library/PassRenderHost.h"

namespace Pixwright {
namespace {
PassRenderHost g_NeutralHost;
PassRenderHost* g_Host = &g_NeutralHost;
}  // namespace

PassRenderHost& GetPassRenderHost() { return *g_Host; }
void SetPassRenderHost(PassRenderHost* host) { g_Host = host ? host : &g_NeutralHost; }

}  // namespace Pixwright
