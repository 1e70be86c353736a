// The camera classes the player's class list leaves out (flares, lens
// flares, halos) are registered for every camera test, as the tools do.
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterUnlistedCameraClasses);
