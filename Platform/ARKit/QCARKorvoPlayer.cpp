#include "Platform/ARKit/QCARKorvoPlayer.h"

namespace {
QCARKorvoPlayer* gInstalled = nullptr;
}  // namespace

QCARKorvoPlayer& QCARKorvoPlayer::getInstance() {
  static QCARKorvoPlayer neutral;
  return gInstalled ? *gInstalled : neutral;
}

void QCARKorvoPlayer::SetInstance(QCARKorvoPlayer* instance) { gInstalled = instance; }
