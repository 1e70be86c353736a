#pragma once
// The on-screen keyboard for scripts: a single-line text field or a
// multi-line text view above the platform keyboard, on a toolbar with a
// Done button; the typed text is handed back when asked. One delegate owns
// the editors and toolbars for the life of the process; each script
// keyboard owns a ScriptKeyboard record with its settings. Main thread.
#include <memory>
#include <string>

#include "Platform/Shell/KeyboardInput.h"

struct ScriptKeyboard {
  int keyboardType = 0;  // 0..7, handed to the editor unchanged
  std::string placeholder;
  bool autocorrection = false;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
};

class KeyboardDelegate : public shell::TextFieldDelegate, public shell::KeyboardObserver {
 public:
  // Builds the editors and toolbars and observes the keyboard.
  KeyboardDelegate();
  ~KeyboardDelegate() override;
  KeyboardDelegate(const KeyboardDelegate&) = delete;
  KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

  void Show(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
            const std::string& placeholder);
  void Hide();

  // The keyboard's notifications and the Done buttons.
  void KeyboardDidShow(const shell::KeyboardInfo* info) override;
  void KeyboardWillHide() override;
  void TextFieldDone();
  void TextViewDone();
  bool TextFieldShouldReturn(shell::TextField& field) override;

  void WillRotate();
  void DidRotate();

  std::string text;
  shell::TextView& GetTextView() { return *m_TextView; }
  shell::TextField& GetTextField() { return *m_TextField; }
  shell::Toolbar& GetViewToolbar() { return *m_ViewToolbar; }
  shell::Toolbar& GetFieldToolbar() { return *m_FieldToolbar; }
  // The editor and toolbar in use; null before the first Show.
  shell::TextEditor* GetInputView() const { return m_InputView; }
  shell::Toolbar* GetToolbar() const { return m_Toolbar; }
  bool IsMultiline() const { return m_Multiline; }
  bool IsActive() const { return m_Active; }
  bool IsDone() const { return m_Done; }
  bool IsVisible() const { return m_Visible; }

 private:
  std::unique_ptr<shell::TextView> m_TextView;
  std::unique_ptr<shell::TextField> m_TextField;
  std::unique_ptr<shell::Toolbar> m_ViewToolbar;
  std::unique_ptr<shell::Toolbar> m_FieldToolbar;
  shell::TextEditor* m_InputView = nullptr;
  shell::Toolbar* m_Toolbar = nullptr;
  bool m_Multiline = false;
  bool m_Active = false;
  bool m_Done = false;
  bool m_Visible = false;
};

// Creates the delegate once; the shell calls it at start-up.
void InitKeyboard();
// The delegate; null before InitKeyboard.
KeyboardDelegate* GetKeyboardDelegate();
// Destroys the delegate (tests; the player keeps it for the process).
void DestroyKeyboardDelegateForTests();

// A script keyboard: stores the settings, sets the text and shows it.
void CreateKeyboard(ScriptKeyboard& record, const std::string& text, int keyboardType, bool autocorrection,
                    bool multiline, bool secure, bool alert, const std::string& placeholder);
void SetKeyboardActive(ScriptKeyboard& record, bool active);
// Releases what the record holds; the caller frees the record.
void DestroyKeyboard(ScriptKeyboard& record);
void SetKeyboardText(ScriptKeyboard& record, const std::string& text);
std::string GetKeyboardText(ScriptKeyboard& record);
bool IsKeyboardDone();
// False without a delegate.
bool IsKeyboardVisible();
// Hides the keyboard when there is a delegate (a level replaces the scene).
void HideKeyboardIfShown();
// Around an interface rotation (the shell's view controller).
void KeyboardWillRotate();
void KeyboardDidRotate();
// Orientation 1..4; other values are ignored. Only stored.
void SetKeyboardAutorotation(int orientation, bool autorotate);
bool GetKeyboardAutorotation(int orientation);
