#pragma once
// The text-input stand-ins of the UI framework: a single-line text field, a
// multi-line text view, a toolbar with bar-button items, and the on-screen
// keyboard, which comes up when an editor becomes the first responder and
// goes when it resigns, posting its did-show (with the keyboard's final
// centre and bounds) and will-hide notifications to its observers at once.
// Text arrives through the keyboard's feed (the input script's text lines,
// or a test): it is typed into the first responder and, for a text field,
// followed by the return key. Nothing is drawn. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "Platform/Shell/Application.h"

namespace shell {

class TextField;

// The text editors' settings, in the framework's numbering.
struct TextInputTraits {
  int keyboardType = 0;
  int autocorrectionType = 0;  // 0 default, 1 no, 2 yes
  int keyboardAppearance = 0;  // 0 default, 1 alert
  int returnKeyType = 0;       // 0 default
  bool secureTextEntry = false;
};

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  // The return key; true lets the field handle it.
  virtual bool TextFieldShouldReturn(TextField& field) = 0;
};

// What text fields and text views share: text, traits, font size, the
// hidden flag and the first-responder state.
class TextEditor : public View {
 public:
  explicit TextEditor(const Rect& frame) : View(frame) {}
  ~TextEditor() override;

  const std::string& GetText() const { return m_Text; }
  void SetText(const std::string& text) { m_Text = text; }
  TextInputTraits& GetTraits() { return m_Traits; }
  const TextInputTraits& GetTraits() const { return m_Traits; }
  float GetFontSize() const { return m_FontSize; }
  void SetFontSize(float size) { m_FontSize = size; }
  bool IsHidden() const { return m_Hidden; }
  void SetHidden(bool hidden) { m_Hidden = hidden; }

  // Brings the keyboard up (did-show is posted); true.
  bool BecomeFirstResponder();
  // The keyboard goes (will-hide is posted) when this editor had it; true.
  bool ResignFirstResponder();
  bool IsFirstResponder() const;

  // Typing: appends to the text (secure entry is typed the same way).
  virtual void InsertText(const std::string& text) { m_Text += text; }
  // The return key.
  virtual void Return() { InsertText("\n"); }

 private:
  std::string m_Text;
  TextInputTraits m_Traits;
  float m_FontSize = 17.0f;
  bool m_Hidden = false;
};

class TextField : public TextEditor {
 public:
  explicit TextField(const Rect& frame) : TextEditor(frame) {}
  void SetDelegate(TextFieldDelegate* delegate) { m_Delegate = delegate; }
  const std::string& GetPlaceholder() const { return m_Placeholder; }
  void SetPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
  int GetBorderStyle() const { return m_BorderStyle; }
  void SetBorderStyle(int style) { m_BorderStyle = style; }
  int GetClearButtonMode() const { return m_ClearButtonMode; }
  void SetClearButtonMode(int mode) { m_ClearButtonMode = mode; }
  // Single line: asks the delegate; inserts nothing.
  void Return() override;

 private:
  TextFieldDelegate* m_Delegate = nullptr;
  std::string m_Placeholder;
  int m_BorderStyle = 0;
  int m_ClearButtonMode = 0;
};

class TextView : public TextEditor {
 public:
  explicit TextView(const Rect& frame) : TextEditor(frame) {}
};

// One toolbar item: a system item (0 Done) with an action, or a custom view.
struct BarButtonItem {
  int systemItem = -1;
  View* customView = nullptr;  // not owned
  std::function<void()> action;
};

class Toolbar : public View {
 public:
  explicit Toolbar(const Rect& frame) : View(frame) {}
  void SetItems(std::vector<BarButtonItem> items) { m_Items = std::move(items); }
  const std::vector<BarButtonItem>& GetItems() const { return m_Items; }
  bool IsHidden() const { return m_Hidden; }
  void SetHidden(bool hidden) { m_Hidden = hidden; }
  // Taps the first item of that system kind; false when there is none.
  bool TapSystemItem(int systemItem);

 private:
  std::vector<BarButtonItem> m_Items;
  bool m_Hidden = false;
};

// The did-show notification's user info.
struct KeyboardInfo {
  float endCenterX = 0.0f, endCenterY = 0.0f;
  Rect bounds;
};

class KeyboardObserver {
 public:
  virtual ~KeyboardObserver() = default;
  // info is null when the notification carries no user info.
  virtual void KeyboardDidShow(const KeyboardInfo* info) = 0;
  virtual void KeyboardWillHide() = 0;
};

// The on-screen keyboard of the process.
class Keyboard {
 public:
  // Not owned; an observer removes itself before it goes.
  void AddObserver(KeyboardObserver* observer);
  void RemoveObserver(KeyboardObserver* observer);

  // The screen in points (portrait 320 x 480 unless told); the keyboard is
  // 216 points high on a portrait screen, 162 on a landscape one, at the
  // bottom, as wide as the screen.
  void SetScreenSize(float width, float height);
  KeyboardInfo GetKeyboardInfo() const;

  bool IsShown() const { return m_FirstResponder != nullptr; }
  TextEditor* GetFirstResponder() const { return m_FirstResponder; }

  // The feed of a whole line (the input script's text): types text into the
  // first responder, then presses return on a text field; false (and
  // nothing typed) when no editor has the keyboard.
  bool FeedText(const std::string& text);
  // Key by key (a window's keyboard): text typed, or the return key, into
  // the first responder; false when no editor has the keyboard.
  bool TypeText(const std::string& text);
  bool PressReturn();

  // Posts did-show with or without user info (what the editors do, and
  // tests of notifications that carry none).
  void PostDidShow(bool withUserInfo);
  void PostWillHide();

 private:
  friend class TextEditor;
  void Attach(TextEditor& editor);
  void Detach(TextEditor& editor);

  std::vector<KeyboardObserver*> m_Observers;
  TextEditor* m_FirstResponder = nullptr;
  float m_ScreenWidth = 320.0f;
  float m_ScreenHeight = 480.0f;
};
Keyboard& GetKeyboard();

}  // namespace shell
