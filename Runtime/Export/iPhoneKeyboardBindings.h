#pragma once
// The argument record that KorvoEngine.iPhoneKeyboard's constructor call
// takes by value, laid out as the runtime passes it. Shared with whoever
// calls the binding directly, so caller and binding agree on one type.
#include <cstdint>

#include "Runtime/Mono/MonoIncludes.h"

struct KeyboardConstructorArguments {
  MonoString* text;
  MonoString* placeholder;
  uint32_t keyboardType;
  uint32_t autocorrection;
  uint32_t multiline;
  uint32_t secure;
  uint32_t alert;
};
