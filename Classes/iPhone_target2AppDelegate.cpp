/*
 * Shows the delegate's window, when one was set, once launching finishes.
 */
#include "Classes/iPhone_target2AppDelegate.h"

void iPhone_target2AppDelegate::applicationDidFinishLaunching() {
  if (m_Window) m_Window->MakeKeyAndVisible();
}
