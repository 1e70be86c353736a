#pragma once
// A minimal second application delegate that the project keeps beside
// AppController; main does not name it. It holds a window and shows it when
// launching has finished.
#include <memory>

#include "Platform/Shell/Application.h"
#include "Platform/Shell/Window.h"

class iPhone_target2AppDelegate : public shell::ApplicationDelegate {
 public:
  // The window property (retained: the delegate keeps it until it goes).
  void setWindow(std::shared_ptr<shell::Window> window) { m_Window = std::move(window); }
  shell::Window* window() const { return m_Window.get(); }

  // Makes the window key and visible.
  void applicationDidFinishLaunching() override;

 private:
  std::shared_ptr<shell::Window> m_Window;
};
