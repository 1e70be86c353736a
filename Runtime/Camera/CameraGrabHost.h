#pragma once
// Installed by: Runtime/Camera/CameraClassRegistration.cpp (this installs Pixwright's PassRenderHost).
// Connects the shader library's grab passes to the cameras and the
// temporary render-texture pool. Installed with the camera classes.
void InstallCameraGrabHost();
