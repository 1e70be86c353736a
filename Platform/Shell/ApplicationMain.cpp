#include "Platform/Shell/ApplicationMain.h"

namespace shell {

int ApplicationMain(Application& application, ApplicationDelegate& delegate, RunLoop& runLoop) {
  application.SetDelegate(&delegate);
  delegate.applicationDidFinishLaunching();
  // Activation is posted, as the phone delivers it after launching returns.
  runLoop.Post([&delegate, &application] {
    if (!application.IsTerminating()) delegate.applicationDidBecomeActive();
  });
  runLoop.Run();
  return 0;
}

}  // namespace shell
