/*
 * Holds the installed GUI event host and implements GUIInputEvent's ownership of commandName:
 * every event keeps its own new[] copy, freed with delete[].
 */
#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"

#include <cstring>

#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<GUIEventHost> gGUIEventHost;
}

GUIEventHost& GetGUIEventHost() { return gGUIEventHost.Get(); }

void SetGUIEventHost(GUIEventHost* host) { gGUIEventHost.Set(host); }

void GUIInputEvent::SetCommandName(const char* name) {
  FreeCommandName();
  if (!name) return;
  // The +1 copies the terminating zero too.
  const size_t length = std::strlen(name) + 1;
  commandName = new char[length];
  std::memcpy(commandName, name, length);
}

void GUIInputEvent::CopyFrom(const GUIInputEvent& other) {
  type = other.type;
  mousePositionX = other.mousePositionX;
  mousePositionY = other.mousePositionY;
  deltaX = other.deltaX;
  deltaY = other.deltaY;
  button = other.button;
  modifiers = other.modifiers;
  pressure = other.pressure;
  clickCount = other.clickCount;
  character = other.character;
  keyCode = other.keyCode;
  // SetCommandName starts by freeing the current pointer, so it must hold nothing this event does
  // not own.
  commandName = nullptr;
  SetCommandName(other.commandName);
}

void GUIInputEvent::FreeCommandName() {
  delete[] commandName;
  commandName = nullptr;
}
