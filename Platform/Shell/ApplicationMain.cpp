#include "Platform/Shell/ApplicationMain.h"

namespace shell {

int ApplicationMain(Application& application, ApplicationDelegate& delegate, RunLoop& runLoop) {
  application.SetDelegate(&delegate);
  delegate.applicationDidFinishLaunching();
  // The application becomes active as soon as launching has returned.
  if (!application.IsTerminating()) delegate.applicationDidBecomeActive();
  runLoop.Run();
  return 0;
}

}  // namespace shell
