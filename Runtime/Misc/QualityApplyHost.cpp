#include "Runtime/Misc/QualityApplyHost.h"

namespace {

QualityApplyHost* gInstalledHost = nullptr;

}  // namespace

QualityApplyHost& GetQualityApplyHost() {
  static QualityApplyHost neutralHost;
  return gInstalledHost ? *gInstalledHost : neutralHost;
}

void SetQualityApplyHost(QualityApplyHost* host) { gInstalledHost = host; }
