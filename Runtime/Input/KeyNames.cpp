/*
 * Builds two lookup tables between integer key codes and lower-case key names and answers lookups
 * in either direction. The tables are built once, on first use, by a function-local static. The
 * constructor fills the code-to-name map from single entries and ranges, then derives the
 * name-to-code map by inverting it. StringToKey and KeyToString read the same tables and return 0
 * or an empty string when a key is absent.
 */
#include "Runtime/Input/KeyNames.h"

#include <map>

#include "Runtime/Utilities/Word.h"

namespace {

// Both maps are filled only in the constructor and never changed afterwards.
struct KeyNameTables {
  std::map<int, std::string> codeToName;
  std::map<std::string, int> nameToCode;

  KeyNameTables() {
    codeToName[8] = "backspace";
    codeToName[9] = "tab";
    codeToName[12] = "clear";
    codeToName[13] = "return";
    codeToName[19] = "pause";
    codeToName[27] = "escape";
    codeToName[32] = "space";
    codeToName[127] = "delete";
    // The printable characters name themselves; there is no name for "%"
    // and none for the capital letters.
    for (int code = 33; code <= 64; ++code)
      if (code != 37) codeToName[code] = std::string(1, static_cast<char>(code));
    // With the range 33..64 above, this skips 65..90.
    for (int code = 91; code <= 122; ++code) codeToName[code] = std::string(1, static_cast<char>(code));
    // Codes 160..255 are named "world 0" to "world 95".
    for (int n = 0; n <= 95; ++n) codeToName[160 + n] = Format("world %d", n);
    // Codes 256..265 are named "[0]" to "[9]".
    for (int n = 0; n <= 9; ++n) codeToName[256 + n] = Format("[%d]", n);
    const char* const keypadAndCursor[] = {"[.]",  "[/]",   "[*]",  "[-]",    "[+]",  "enter", "equals",  "up",
                                           "down", "right", "left", "insert", "home", "end",   "page up", "page down"};
    // The 16 names take codes 266..281, so "page down" is 281.
    int code = 266;
    for (const char* name : keypadAndCursor) codeToName[code++] = name;
    // Codes 282..296 are named "f1" to "f15".
    for (int n = 1; n <= 15; ++n) codeToName[281 + n] = Format("f%d", n);
    const char* const modifiers[] = {"numlock",    "caps lock",    "scroll lock", "right shift", "left shift",
                                     "right ctrl", "left ctrl",    "right alt",   "left alt",    "right cmd",
                                     "left cmd",   "left super",   "right super", "alt gr",      "compose",
                                     "help",       "print screen", "sys req",     "break",       "menu",
                                     "power",      "euro",         "undo"};
    // The 23 names take codes 300..322, ending just below kMouseButtonKeyCode (323).
    code = 300;
    for (const char* name : modifiers) codeToName[code++] = name;
    for (int button = 0; button <= 6; ++button) codeToName[kMouseButtonKeyCode + button] = Format("mouse %d", button);
    // Codes 330..349 name a button without a joystick number.
    for (int button = 0; button < 20; ++button) codeToName[330 + button] = Format("joystick button %d", button);
    // Joystick j takes codes 330 + 20j to 349 + 20j, so joystick 9 button 19 is 529, the last code
    // below kKeyCodeCount.
    for (int joystick = 1; joystick <= 9; ++joystick)
      for (int button = 0; button < 20; ++button)
        codeToName[330 + 20 * joystick + button] = Format("joystick %d button %d", joystick, button);

    // In ascending code order, so a name given twice would map to the higher code.
    for (const auto& entry : codeToName) nameToCode[entry.second] = entry.first;
  }
};

// The static is built on the first call from either lookup, and C++11 makes that first
// initialization thread-safe.
const KeyNameTables& GetKeyNameTables() {
  static const KeyNameTables tables;
  return tables;
}

}  // namespace

int StringToKey(const std::string& name) {
  const KeyNameTables& tables = GetKeyNameTables();
  const auto found = tables.nameToCode.find(name);
  // Code 0 has no name, so 0 cannot be mistaken for a real key; for example "left ctrl" gives 306.
  return found == tables.nameToCode.end() ? 0 : found->second;
}

std::string KeyToString(int code) {
  const KeyNameTables& tables = GetKeyNameTables();
  const auto found = tables.codeToName.find(code);
  // A code outside every range, such as 0 or 37, gives the empty string.
  return found == tables.codeToName.end() ? std::string() : found->second;
}
