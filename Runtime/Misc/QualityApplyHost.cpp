#include "Runtime/Misc/QualityApplyHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<QualityApplyHost> gHost;

}  // namespace

QualityApplyHost& GetQualityApplyHost() { return gHost.Get(); }

void SetQualityApplyHost(QualityApplyHost* host) { gHost.Set(host); }
