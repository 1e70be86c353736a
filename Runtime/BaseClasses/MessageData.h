#pragma once
// The data passed with a message: the parameter's class id (0 = none; an
// engine class id for an object; or one of the value classes int, bool, float,
// controller hit and collision record) and one pointer-sized word holding an
// integer, a bool, a float's bits or a pointer. Senders pass it by reference;
// handlers read it.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/ClassIDs.h"

struct MessageData {
  int type = 0;
  uintptr_t data = 0;

  MessageData() = default;
  MessageData(int parameterClassID, uintptr_t word) : type(parameterClassID), data(word) {}

  void SetData(int value, int parameterClassID = kMessageParameterInt) {
    type = parameterClassID;
    data = static_cast<uintptr_t>(static_cast<intptr_t>(value));
  }
  void SetData(bool value) {
    type = kMessageParameterBool;
    data = value ? 1 : 0;
  }
  void SetData(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    type = kMessageParameterFloat;
    data = bits;
  }
  void SetData(const void* pointer, int parameterClassID) {
    type = parameterClassID;
    data = reinterpret_cast<uintptr_t>(pointer);
  }

  // The word read as T (int, bool, float or a pointer type).
  template <class T>
  T GetData() const {
    if constexpr (std::is_pointer<T>::value) {
      return reinterpret_cast<T>(data);
    } else if constexpr (std::is_same<T, bool>::value) {
      return data != 0;
    } else if constexpr (std::is_same<T, float>::value) {
      const uint32_t bits = static_cast<uint32_t>(data);
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      return value;
    } else {
      static_assert(std::is_integral<T>::value, "message data holds integers, bools, floats or pointers");
      return static_cast<T>(static_cast<intptr_t>(data));
    }
  }
};
