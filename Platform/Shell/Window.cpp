/*
 * Drives the root view controller the way the UI framework would. The constructor registers
 * DeviceOrientationDidChange with the default notification center, and the destructor removes it,
 * so the callback never reaches a destroyed window. Touches go to the root controller's view by
 * phase. On an orientation change the controller is asked, then warned, then given the new
 * orientation. The status bar and the view's transform follow, and the bounds swap when the
 * orientation group changes. The controller is told last, with the old orientation.
 */
#include "Platform/Shell/Window.h"

#include <cmath>

#include "Platform/Shell/Device.h"
#include "Platform/Shell/NotificationCenter.h"

namespace shell {

namespace {

bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// The framework turns the interface by these angles (single precision).
float RotationFor(int orientation) {
  // Orientation 1 and any unlisted value get no rotation.
  switch (orientation) {
    case 2: return static_cast<float>(M_PI);
    case 3: return static_cast<float>(M_PI / 2);
    case 4: return -static_cast<float>(M_PI / 2);
    default: return 0.0f;
  }
}

}  // namespace

AffineTransform AffineTransform::MakeRotation(float angle) {
  AffineTransform t;
  const float c = std::cos(angle), s = std::sin(angle);
  // The cosine of the single-precision π/2 is a tiny nonzero value, so a quarter-turn matrix has
  // no exact zeros on its diagonal. operator== matches it only against a transform built the same
  // way.
  t.a = c, t.b = s, t.c = -s, t.d = c;
  return t;
}

Window::Window(Application& application, const Rect& frame) : m_Application(application), m_Frame(frame) {
  m_ObserverToken =
      NotificationCenter::Default().AddObserver(kDeviceOrientationDidChangeNotification, [this] { DeviceOrientationDidChange(); });
}

Window::~Window() { NotificationCenter::Default().RemoveObserver(m_ObserverToken); }

void Window::SetRootViewController(std::unique_ptr<ViewController> controller) { m_Root = std::move(controller); }

void Window::AddSubview(std::shared_ptr<UIView> view) {
  // The same view pointer is added only once.
  for (const auto& known : m_Subviews)
    if (known == view) return;
  m_Subviews.push_back(std::move(view));
}

void Window::DeliverTouches(TouchPhase phase, const TouchSet& touches, const TouchEvent& event) {
  UIView* view = m_Root ? m_Root->GetView() : nullptr;
  if (!view || touches.empty()) return;
  switch (phase) {
    case TouchPhase::kBegan: view->touchesBegan(touches, event); break;
    case TouchPhase::kMoved:
    case TouchPhase::kStationary: view->touchesMoved(touches, event); break;
    case TouchPhase::kEnded: view->touchesEnded(touches, event); break;
    case TouchPhase::kCancelled: view->touchesCancelled(touches, event); break;
  }
}

void Window::DeviceOrientationDidChange() {
  if (!m_Root) return;
  const int to = Device::Current().GetPhysicalOrientation();
  // Values outside 1..4 are dropped before the controller is asked.
  if (to < 1 || to > 4) return;
  // The controller is asked even when nothing would turn, as the framework does.
  if (!m_Root->shouldAutorotateToInterfaceOrientation(to)) return;
  const int from = m_Root->m_InterfaceOrientation;
  if (to == from) return;
  m_Root->willRotateToInterfaceOrientation(to, 0.3);
  m_Root->m_InterfaceOrientation = to;
  m_Application.SetStatusBarOrientation(to);
  if (UIView* view = m_Root->GetView()) {
    view->SetTransform(AffineTransform::MakeRotation(RotationFor(to)));
    if (IsLandscape(to) != IsLandscape(from)) {
      const Rect b = view->GetBounds();
      // Example: turning from 1 to 3 makes 320×480 bounds 480×320, while turning from 3 to 4 keeps
      // them.
      view->SetBounds(Rect{b.y, b.x, b.height, b.width});
    }
  }
  m_Root->didRotateFromInterfaceOrientation(from);
}

}  // namespace shell
