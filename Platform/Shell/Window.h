#pragma once
// The window, its views and the view controller of the UI framework. A view
// has a frame, bounds and a transform; the view that draws with OpenGL ES
// answers its layer. The window holds one root view controller, whose view
// fills it; touches go to that view. When the device turns (the device
// orientation notification), the window asks the root controller whether it
// may rotate and, when it may, rotates it as the framework would: will
// rotate, the status bar and the view turned, did rotate. Main thread.
#include <memory>
#include <vector>

#include "Platform/Shell/Application.h"
#include "Platform/Shell/Touch.h"

namespace shell {

struct GLLayer;

// A 2D affine transform (a b; c d; tx ty), as the framework's.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static AffineTransform MakeRotation(float angle);
  bool operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

class UIView {
 public:
  explicit UIView(const Rect& frame) : m_Frame(frame), m_Bounds{0, 0, frame.width, frame.height} {}
  virtual ~UIView() = default;
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  // The drawable layer of a view that draws with OpenGL ES; null otherwise.
  virtual GLLayer* GetLayer() { return nullptr; }

  virtual void touchesBegan(const TouchSet&, const TouchEvent&) {}
  virtual void touchesMoved(const TouchSet&, const TouchEvent&) {}
  virtual void touchesEnded(const TouchSet&, const TouchEvent&) {}
  virtual void touchesCancelled(const TouchSet&, const TouchEvent&) {}

  const Rect& GetFrame() const { return m_Frame; }
  const Rect& GetBounds() const { return m_Bounds; }
  // The layer's bounds follow the view's.
  virtual void SetBounds(const Rect& bounds) { m_Bounds = bounds; }
  const AffineTransform& GetTransform() const { return m_Transform; }
  void SetTransform(const AffineTransform& transform) { m_Transform = transform; }
  float GetContentScaleFactor() const { return m_ContentScale; }
  virtual void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
  bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
  void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
  bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
  void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }

 private:
  Rect m_Frame;
  Rect m_Bounds;
  AffineTransform m_Transform;
  float m_ContentScale = 1.0f;
  bool m_MultipleTouch = false;
  bool m_ExclusiveTouch = false;
};

class ViewController {
 public:
  virtual ~ViewController() = default;

  // The framework's questions and announcements around a rotation; by
  // default only portrait is allowed.
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }
  virtual void willRotateToInterfaceOrientation(int, double) {}
  virtual void didRotateFromInterfaceOrientation(int) {}

  // The controller keeps its view.
  void SetView(std::shared_ptr<UIView> view) { m_View = std::move(view); }
  UIView* GetView() const { return m_View.get(); }
  void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
  bool GetWantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
  // The interface orientation the framework last rotated the controller to.
  int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

 private:
  friend class Window;
  std::shared_ptr<UIView> m_View;
  bool m_WantsFullScreenLayout = false;
  int m_InterfaceOrientation = 1;
};

class Window {
 public:
  // The window watches the device orientation notification from now on.
  Window(Application& application, const Rect& frame);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const Rect& GetFrame() const { return m_Frame; }
  // The window keeps the controller.
  void SetRootViewController(std::unique_ptr<ViewController> controller);
  ViewController* GetRootViewController() const { return m_Root.get(); }
  void AddSubview(std::shared_ptr<UIView> view);
  const std::vector<std::shared_ptr<UIView>>& GetSubviews() const { return m_Subviews; }
  void MakeKeyAndVisible() { m_KeyAndVisible = true; }
  bool IsKeyAndVisible() const { return m_KeyAndVisible; }

  // Touches for the root controller's view, by the phase they share.
  void DeliverTouches(TouchPhase phase, const TouchSet& touches, const TouchEvent& event);

  // What the framework does on the device orientation notification.
  void DeviceOrientationDidChange();

 private:
  Application& m_Application;
  Rect m_Frame;
  std::unique_ptr<ViewController> m_Root;
  std::vector<std::shared_ptr<UIView>> m_Subviews;
  bool m_KeyAndVisible = false;
  int m_ObserverToken = 0;
};

}  // namespace shell
