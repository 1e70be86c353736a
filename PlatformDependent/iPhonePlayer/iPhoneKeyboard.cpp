/*
 * Shows the script text entry through one process-wide KeyboardDelegate, which InitKeyboard
 * creates on first use. Show places either the text view or the text field's toolbar on the root
 * view and focuses the editor. KeyboardDidShow then positions the toolbar and editor just above
 * the keyboard. Hide, Return or a Done button removes them and marks the entry done. The script
 * functions keep their settings in a ScriptKeyboard record and pass them to Show, while the typed
 * text lives in the delegate's text member, shared by all records.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"

#include "PlatformDependent/iPhonePlayer/InputShellHost.h"

namespace {

// Codes handed to the shell: the Done system item, the rounded-rect border and the
// clear-button-while-editing mode.
enum { kBarButtonDone = 0, kBorderRoundedRect = 3, kClearButtonWhileEditing = 1 };

KeyboardDelegate* gDelegate = nullptr;
// One flag per orientation 1..4, stored at index orientation - 1. The flags are only read back by
// GetKeyboardAutorotation.
bool gAutorotation[4] = {false, false, false, false};

// Autocorrection true gives type 0 and false gives 1. Alert gives appearance 1, otherwise 0.
void ApplyTraits(shell::TextEditor& editor, int keyboardType, bool autocorrection, bool secure, bool alert) {
  shell::TextInputTraits& traits = editor.GetTraits();
  traits.keyboardType = keyboardType;
  traits.autocorrectionType = autocorrection ? 0 : 1;
  traits.secureTextEntry = secure;
  traits.keyboardAppearance = alert ? 1 : 0;
}

// Chooses the editor by the record's multiline setting, not by the delegate's current mode.
shell::TextEditor& EditorOf(KeyboardDelegate& delegate, const ScriptKeyboard& record) {
  if (record.multiline) return delegate.GetTextView();
  return delegate.GetTextField();
}

}  // namespace

// These are initial frames. KeyboardDidShow moves the toolbar, text view and field once the
// keyboard appears.
KeyboardDelegate::KeyboardDelegate()
    : m_TextView(new shell::TextView({0, 480, 480, 30})),
      m_TextField(new shell::TextField({0, 0, 480, 30})),
      m_ViewToolbar(new shell::Toolbar({0, 160, 320, 64})),
      m_FieldToolbar(new shell::Toolbar({0, 160, 320, 64})) {
  m_TextView->SetFontSize(18);
  // The text view stays hidden until KeyboardDidShow has placed it.
  m_TextView->SetHidden(true);

  m_ViewToolbar->SetHidden(true);
  shell::BarButtonItem viewDone;
  viewDone.systemItem = kBarButtonDone;
  // The Done actions capture this. The delegate owns the toolbars that hold them.
  viewDone.action = [this] { TextViewDone(); };
  m_ViewToolbar->SetItems({viewDone});

  // Return in the field arrives through TextFieldShouldReturn.
  m_TextField->SetDelegate(this);
  m_TextField->SetBorderStyle(kBorderRoundedRect);
  m_TextField->SetFontSize(20);
  m_TextField->SetClearButtonMode(kClearButtonWhileEditing);

  m_FieldToolbar->SetHidden(true);
  shell::BarButtonItem field;
  // The field sits inside its toolbar as a custom item, so Show adds only the toolbar for
  // single-line entry.
  field.customView = m_TextField.get();
  shell::BarButtonItem fieldDone;
  fieldDone.systemItem = kBarButtonDone;
  fieldDone.action = [this] { TextFieldDone(); };
  m_FieldToolbar->SetItems({field, fieldDone});

  // Observing the keyboard is what delivers KeyboardDidShow and KeyboardWillHide.
  shell::GetKeyboard().AddObserver(this);
}

KeyboardDelegate::~KeyboardDelegate() {
  // Before the editors go, whose destruction would notify this delegate.
  shell::GetKeyboard().RemoveObserver(this);
}

void KeyboardDelegate::Show(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                            const std::string& placeholder) {
  // Hiding first removes the previous editor and toolbar, so views are not added twice.
  if (m_Active) Hide();
  m_Multiline = multiline;
  InputShellHost& host = GetInputShellHost();
  if (multiline) {
    // The editor starts with the shared text, which CreateKeyboard sets just before calling.
    m_TextView->SetText(text);
    ApplyTraits(*m_TextView, keyboardType, autocorrection, secure, alert);
    m_InputView = m_TextView.get();
    m_Toolbar = m_ViewToolbar.get();
    host.AddSubviewToRootView(*m_TextView);
    host.AddSubviewToRootView(*m_ViewToolbar);
  } else {
    m_TextField->SetPlaceholder(placeholder);
    m_TextField->SetText(text);
    ApplyTraits(*m_TextField, keyboardType, autocorrection, secure, alert);
    m_TextField->GetTraits().returnKeyType = 0;
    m_InputView = m_TextField.get();
    m_Toolbar = m_FieldToolbar.get();
    host.AddSubviewToRootView(*m_FieldToolbar);
  }
  // Placement waits for KeyboardDidShow. Done is cleared so that IsKeyboardDone stays false until
  // this entry ends.
  m_InputView->BecomeFirstResponder();
  m_Done = false;
  m_Active = true;
}

void KeyboardDelegate::KeyboardDidShow(const shell::KeyboardInfo* info) {
  if (!info || !m_InputView) return;
  // The keyboard's top edge comes from its final center and height. For example, a center of 372
  // and a height of 216 give 264.
  const float top = info->endCenterY - info->bounds.height / 2.0f;
  const float width = info->bounds.width;
  InputShellHost& host = GetInputShellHost();
  const shell::Rect application = host.GetApplicationFrame();
  const shell::Rect screen = host.GetMainScreenBounds();
  const int orientation = host.GetDeviceOrientation();
  // In orientations 1 and 2 the offset is the width difference between the application frame and
  // the screen; otherwise it is the height difference.
  const float offset = (orientation == 1 || orientation == 2) ? application.width - screen.width
                                                              : application.height - screen.height;
  if (!m_Multiline) {
    // Single line: a 48-high toolbar above the keyboard, shifted by the offset. The field's width
    // becomes the keyboard width minus 86.
    m_Toolbar->SetFrame({0, top - 48 - offset, width, 48});
    shell::Rect field = m_TextField->GetFrame();
    field.width = width - (36 + 50);
    m_TextField->SetFrame(field);
  } else {
    // Multiline: a keyboard top of 264 puts the toolbar at 216 and the 100-high text view at 116.
    m_Toolbar->SetFrame({0, top - 48, width, 48});
    m_TextView->SetFrame({0, top - 148, width, 100});
    m_TextView->SetHidden(false);
  }
  m_Toolbar->SetHidden(false);
  // The keyboard also reappears after DidRotate's refocus, which follows KeyboardWillHide, so
  // active is set again here.
  m_Active = true;
  m_Visible = true;
}

void KeyboardDelegate::KeyboardWillHide() {
  // The toolbar is null before the first Show, so it is touched only once an editor exists.
  if (m_InputView) m_Toolbar->SetHidden(true);
  m_Active = false;
  m_Visible = false;
}

// May run when nothing is shown. The null checks cover the time before the first Show, and the
// entry is still marked done.
void KeyboardDelegate::Hide() {
  KeyboardWillHide();
  if (m_InputView) m_InputView->ResignFirstResponder();
  // In single-line mode the field stays in its toolbar, so removing the toolbar removes both.
  if (m_Multiline) m_TextView->RemoveFromSuperview();
  if (m_Toolbar) m_Toolbar->RemoveFromSuperview();
  m_Done = true;
}

// Copies the text before hiding, so GetKeyboardText still returns it afterwards.
void KeyboardDelegate::TextFieldDone() {
  text = m_TextField->GetText();
  Hide();
}

void KeyboardDelegate::TextViewDone() {
  text = m_TextView->GetText();
  Hide();
}

// Return in the single-line field acts like its Done button.
bool KeyboardDelegate::TextFieldShouldReturn(shell::TextField& field) {
  text = field.GetText();
  Hide();
  return true;
}

void KeyboardDelegate::WillRotate() {
  // Does nothing unless the keyboard is on screen. The editor and toolbar stay hidden until
  // DidRotate.
  if (!m_Visible) return;
  if (m_Multiline) m_TextView->SetHidden(true);
  if (m_Toolbar) m_Toolbar->SetHidden(true);
}

void KeyboardDelegate::DidRotate() {
  if (!m_Visible) return;
  if (m_Multiline) m_TextView->SetHidden(false);
  if (m_Toolbar) m_Toolbar->SetHidden(false);
  if (m_InputView) {
    // The keyboard lays itself out again for the new orientation.
    m_InputView->ResignFirstResponder();
    m_InputView->BecomeFirstResponder();
  }
}

// Every script entry point calls this, so the delegate exists on first use.
void InitKeyboard() {
  if (!gDelegate) gDelegate = new KeyboardDelegate;
}

KeyboardDelegate* GetKeyboardDelegate() { return gDelegate; }

void DestroyKeyboardDelegateForTests() {
  delete gDelegate;
  gDelegate = nullptr;
  // Also clears the autorotation flags, so each test starts from the initial state.
  for (bool& flag : gAutorotation) flag = false;
}

// The settings are stored in the record so that SetKeyboardActive(true) can later show the same
// kind of keyboard.
void CreateKeyboard(ScriptKeyboard& record, const std::string& text, int keyboardType, bool autocorrection,
                    bool multiline, bool secure, bool alert, const std::string& placeholder) {
  record.keyboardType = keyboardType;
  record.placeholder = placeholder;
  record.autocorrection = autocorrection;
  record.multiline = multiline;
  record.secure = secure;
  record.alert = alert;
  InitKeyboard();
  gDelegate->text = text;
  gDelegate->Show(record.keyboardType, record.autocorrection, record.multiline, record.secure, record.alert,
                  record.placeholder);
}

void SetKeyboardActive(ScriptKeyboard& record, bool active) {
  InitKeyboard();
  // Showing again uses the record's settings and the current shared text.
  if (active)
    gDelegate->Show(record.keyboardType, record.autocorrection, record.multiline, record.secure, record.alert,
                    record.placeholder);
  else
    gDelegate->Hide();
}

// Swapping with an empty string releases the placeholder's storage, not only its contents.
void DestroyKeyboard(ScriptKeyboard& record) { std::string().swap(record.placeholder); }

void SetKeyboardText(ScriptKeyboard& record, const std::string& text) {
  InitKeyboard();
  // Sets both the editor and the shared text, so the text is returned even if the editor later
  // reads empty.
  EditorOf(*gDelegate, record).SetText(text);
  gDelegate->text = text;
}

std::string GetKeyboardText(ScriptKeyboard& record) {
  InitKeyboard();
  const shell::TextEditor& editor = EditorOf(*gDelegate, record);
  // The editor's text replaces the stored text only when it is not empty. With an empty editor,
  // the last stored text is returned.
  if (!editor.GetText().empty()) gDelegate->text = editor.GetText();
  return gDelegate->text;
}

bool IsKeyboardDone() {
  InitKeyboard();
  return gDelegate->IsDone();
}

// Unlike the other queries, this one does not create the delegate.
bool IsKeyboardVisible() { return gDelegate && gDelegate->IsVisible(); }

void HideKeyboardIfShown() {
  if (gDelegate) gDelegate->Hide();
}

void KeyboardWillRotate() {
  if (gDelegate) gDelegate->WillRotate();
}

void KeyboardDidRotate() {
  if (gDelegate) gDelegate->DidRotate();
}

void SetKeyboardAutorotation(int orientation, bool autorotate) {
  // Orientations outside 1..4 are ignored when set and read as false.
  if (orientation >= 1 && orientation <= 4) gAutorotation[orientation - 1] = autorotate;
}

bool GetKeyboardAutorotation(int orientation) {
  return orientation >= 1 && orientation <= 4 && gAutorotation[orientation - 1];
}
