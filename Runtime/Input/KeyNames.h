#pragma once
// The names of the key codes 0..529 (all lower case): "backspace", "a",
// "left ctrl", "mouse 0", "joystick 9 button 19" ... The two tables are built
// once, on first use, and are read-only afterwards.
#include <string>

enum { kKeyCodeCount = 530, kMouseButtonKeyCode = 323 };

// The code of a key name; 0 when the table does not know the name.
int StringToKey(const std::string& name);
// The name of a code; "" for 0 and for codes without a name.
std::string KeyToString(int code);
