#pragma once
// The OpenGL ES view: its layer is the drawable one (CAEAGLLayer), whose
// bounds and content scale follow the view's; its touches go to the engine
// with the event's allTouches. Main thread.
#include "Classes/AppShellEngine.h"
#include "Platform/Shell/GLLayer.h"
#include "Platform/Shell/Window.h"

class EAGLView : public shell::UIView {
 public:
  // The class of the view's layer.
  static const char* layerClass() { return "CAEAGLLayer"; }

  // initWithFrame: multiple touches and exclusive touch on.
  EAGLView(AppShellEngine& engine, const shell::Rect& frame);

  shell::GLLayer* GetLayer() override { return &m_Layer; }
  void SetBounds(const shell::Rect& bounds) override;
  void SetContentScaleFactor(float scale) override;

  void touchesBegan(const shell::TouchSet& touches, const shell::TouchEvent& event) override;
  void touchesEnded(const shell::TouchSet& touches, const shell::TouchEvent& event) override;
  void touchesCancelled(const shell::TouchSet& touches, const shell::TouchEvent& event) override;
  void touchesMoved(const shell::TouchSet& touches, const shell::TouchEvent& event) override;

 private:
  AppShellEngine& m_Engine;
  shell::GLLayer m_Layer;
};
