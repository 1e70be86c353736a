/*
 * Both getters and both setters go through the single gWrapper holder. Its second type argument,
 * NullARKit, is the wrapper returned while none is installed.
 */
#include "Platform/ARKit/QCARKorvoPlayer.h"

#include "Platform/ARKit/NullARKit.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<QCARKorvoPlayer, NullARKit> gWrapper;
}  // namespace

QCARKorvoPlayer& QCARKorvoPlayer::getInstance() { return GetARKit(); }

QCARKorvoPlayer& GetARKit() { return gWrapper.Get(); }

void InstallARKit(QCARKorvoPlayer* wrapper) { gWrapper.Set(wrapper); }

void QCARKorvoPlayer::SetInstance(QCARKorvoPlayer* wrapper) { gWrapper.Set(wrapper); }
