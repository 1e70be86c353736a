/*
 * Registers the base, settings, camera, graphics, shader and filter classes through
 * RunTestStartUp. Each GUI fixture calls EnsureGUITestClassesRegistered in its SetUp before it
 * creates engine objects.
 */
#pragma once
// The engine classes the GUI tests need, registered once per process.
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Filters/FiltersClassRegistration.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

inline void EnsureGUITestClassesRegistered() {
  RunTestStartUp([] {
    RegisterBaseClasses();
    RegisterSettingsClasses();
    RegisterCameraClasses();
    RegisterGraphicsClasses();
    RegisterShadersClasses();
    RegisterFiltersClasses();
  });
}
