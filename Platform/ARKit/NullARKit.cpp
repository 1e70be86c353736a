/*
 * Stores the orientation name, with null as empty, and the surface size passed in.
 */
#include "Platform/ARKit/NullARKit.h"

void NullARKit::QCARInit(const char* orientationName) { m_OrientationName = orientationName ? orientationName : ""; }

void NullARKit::QCARNotifyCreated(int width, int height) {
  m_SurfaceWidth = width;
  m_SurfaceHeight = height;
}
