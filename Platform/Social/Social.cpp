/*
 * Keeps one process-wide holder for the installed kit, falling back to NullSocial, behind lookup
 * and install.
 */
#include "Platform/Social/Social.h"

#include "Platform/Social/NullSocial.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace social {
namespace {
InstalledHost<Social, NullSocial> gSocial;
}  // namespace

Social& GetSocial() { return gSocial.Get(); }

void InstallSocial(Social* kit) { gSocial.Set(kit); }

}  // namespace social
