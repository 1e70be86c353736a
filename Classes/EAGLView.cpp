/*
 * Keeps the view's drawable layer record in step with its bounds and content scale, and passes
 * every touch phase unchanged to the engine together with the event's allTouches.
 */
#include "Classes/EAGLView.h"

EAGLView::EAGLView(AppShellEngine& engine, const shell::Rect& frame) : shell::UIView(frame), m_Engine(engine) {
  // Only this override writes m_Layer's rectangle, so calling it with the current bounds seeds the
  // layer from the initial frame.
  SetBounds(GetBounds());
  SetMultipleTouchEnabled(true);
  SetExclusiveTouch(true);
}

void EAGLView::SetBounds(const shell::Rect& bounds) {
  shell::UIView::SetBounds(bounds);
  m_Layer.x = bounds.x;
  m_Layer.y = bounds.y;
  m_Layer.width = bounds.width;
  m_Layer.height = bounds.height;
}

void EAGLView::SetContentScaleFactor(float scale) {
  shell::UIView::SetContentScaleFactor(scale);
  m_Layer.contentsScale = scale;
}

// Each entry hands the touches on as they are; the phase comes from each touch.
void EAGLView::touchesBegan(const shell::TouchSet& touches, const shell::TouchEvent& event) {
  m_Engine.ProcessTouches(touches, event.allTouches);
}

void EAGLView::touchesEnded(const shell::TouchSet& touches, const shell::TouchEvent& event) {
  m_Engine.ProcessTouches(touches, event.allTouches);
}

void EAGLView::touchesCancelled(const shell::TouchSet& touches, const shell::TouchEvent& event) {
  m_Engine.ProcessTouches(touches, event.allTouches);
}

void EAGLView::touchesMoved(const shell::TouchSet& touches, const shell::TouchEvent& event) {
  m_Engine.ProcessTouches(touches, event.allTouches);
}
