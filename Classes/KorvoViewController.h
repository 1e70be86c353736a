#pragma once
// The root view controller: answers the framework's autorotation question
// from the requested orientation and the allowed rotations, and keeps the
// shell's orientation and surface in step when the framework rotates.
#include "Platform/Shell/Window.h"

class AppController;

class KorvoViewController : public shell::ViewController {
 public:
  explicit KorvoViewController(AppController& shell) : m_Shell(shell) {}

  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

 private:
  AppController& m_Shell;
};
