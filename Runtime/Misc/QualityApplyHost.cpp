/*
 * Keeps the one installed QualityApplyHost in a file-local holder behind the getter and setter
 * declared in its header.
 */
#include "Runtime/Misc/QualityApplyHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<QualityApplyHost> gQualityApplyHost;

}  // namespace

QualityApplyHost& GetQualityApplyHost() { return gQualityApplyHost.Get(); }

void SetQualityApplyHost(QualityApplyHost* host) { gQualityApplyHost.Set(host); }
