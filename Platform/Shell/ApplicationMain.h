#pragma once
// UIApplicationMain: makes delegate the application's delegate, runs its
// launch, tells it the application became active, then runs the main run
// loop until the application terminates (Application::Terminate ends the
// process) or the run loop is stopped, which answers 0. Main thread.
#include "Platform/Shell/Application.h"
#include "Platform/Shell/RunLoop.h"

namespace shell {

int ApplicationMain(Application& application, ApplicationDelegate& delegate, RunLoop& runLoop);

}  // namespace shell
