/*
 * Keeps the one process-wide keyboard: it records which editor holds it and tells observers when
 * it comes up and goes down. Editors reach it through GetKeyboard. Becoming and resigning first
 * responder map to Attach and Detach, and an editor that is destroyed detaches itself. Fed or
 * typed text always goes to the current first responder.
 */
#include "Platform/Shell/KeyboardInput.h"

#include <algorithm>

namespace shell {

// Detaching on destruction keeps the keyboard from pointing at a destroyed editor; it does nothing
// when another editor holds the keyboard.
TextEditor::~TextEditor() { GetKeyboard().Detach(*this); }

bool TextEditor::BecomeFirstResponder() {
  GetKeyboard().Attach(*this);
  return true;
}

bool TextEditor::ResignFirstResponder() {
  GetKeyboard().Detach(*this);
  return true;
}

bool TextEditor::IsFirstResponder() const { return GetKeyboard().GetFirstResponder() == this; }

// The delegate's answer is ignored, and the field inserts nothing either way.
void TextField::Return() {
  if (m_Delegate) m_Delegate->TextFieldShouldReturn(*this);
}

bool Toolbar::TapSystemItem(int systemItem) {
  for (const BarButtonItem& item : m_Items) {
    if (item.systemItem != systemItem) continue;
    if (item.action) item.action();
    return true;
  }
  return false;
}

void Keyboard::AddObserver(KeyboardObserver* observer) {
  if (observer && std::find(m_Observers.begin(), m_Observers.end(), observer) == m_Observers.end())
    m_Observers.push_back(observer);
}

void Keyboard::RemoveObserver(KeyboardObserver* observer) {
  m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void Keyboard::SetScreenSize(float width, float height) {
  m_ScreenWidth = width;
  m_ScreenHeight = height;
}

KeyboardInfo Keyboard::GetKeyboardInfo() const {
  // Landscape means wider than tall. A 480 x 320 screen gives height 162 and centre y 320 - 81 =
  // 239; the default 320 x 480 gives 216 and 480 - 108 = 372.
  const float height = m_ScreenWidth > m_ScreenHeight ? 162.0f : 216.0f;
  KeyboardInfo info;
  info.bounds = Rect{0.0f, 0.0f, m_ScreenWidth, height};
  info.endCenterX = m_ScreenWidth / 2.0f;
  info.endCenterY = m_ScreenHeight - height / 2.0f;
  return info;
}

bool Keyboard::TypeText(const std::string& text) {
  if (!m_FirstResponder) return false;
  m_FirstResponder->InsertText(text);
  return true;
}

bool Keyboard::PressReturn() {
  if (!m_FirstResponder) return false;
  m_FirstResponder->Return();
  return true;
}

bool Keyboard::FeedText(const std::string& text) {
  TextEditor* editor = m_FirstResponder;
  if (!editor) return false;
  editor->InsertText(text);
  // The return key may close the keyboard and even destroy the editor: it
  // is pressed only when the same editor still has the keyboard.
  if (m_FirstResponder == editor && dynamic_cast<TextField*>(editor)) editor->Return();
  return true;
}

void Keyboard::PostDidShow(bool withUserInfo) {
  const KeyboardInfo info = GetKeyboardInfo();
  // Observers may add or remove observers during the callback, so a copy is walked, and each
  // observer is called only if it is still registered.
  const std::vector<KeyboardObserver*> observers = m_Observers;
  for (KeyboardObserver* observer : observers)
    if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
      observer->KeyboardDidShow(withUserInfo ? &info : nullptr);
}

void Keyboard::PostWillHide() {
  const std::vector<KeyboardObserver*> observers = m_Observers;
  for (KeyboardObserver* observer : observers)
    if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
      observer->KeyboardWillHide();
}

// One editor holds the keyboard at a time; a new one takes it over without
// the keyboard going down in between.
void Keyboard::Attach(TextEditor& editor) {
  // Attaching the same editor again posts nothing, and a new editor takes over without a
  // will-hide.
  if (m_FirstResponder == &editor) return;
  m_FirstResponder = &editor;
  PostDidShow(true);
}

void Keyboard::Detach(TextEditor& editor) {
  if (m_FirstResponder != &editor) return;
  // Will-hide is posted while the editor still holds the keyboard, so observers still see it as
  // first responder.
  PostWillHide();
  m_FirstResponder = nullptr;
}

Keyboard& GetKeyboard() {
  // Allocated and never deleted, so the keyboard stays usable while static editors are destroyed
  // at exit and call Detach.
  static Keyboard* const keyboard = new Keyboard;
  return *keyboard;
}

}  // namespace shell
