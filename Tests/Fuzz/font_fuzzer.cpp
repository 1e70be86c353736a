// libFuzzer target: the fuzz input is opened as a serialized file, every
// font in its table is read and post-loaded, and its lookups run over every
// code unit and a text layout of both kinds. Counts from the file are
// bounded by the bytes left; unusable grid counts must neither divide by
// zero nor read outside the glyph tables. Any crash, sanitizer report or
// leak fails.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzInputBlocks.h"

namespace {

void DiscardConsole(const char*) {}

void EnsureStarted() {
  static const bool started = [] {
    SetConsoleSink(&DiscardConsole);
    InitializeEngineClasses();
    return true;
  }();
  (void)started;
}

void Exercise(Font& font) {
  font.PostLoad(0);
  Rectf vert, uv;
  bool flipped = false;
  float pair = 0;
  for (int c = -2; c < 0x180; ++c) {
    font.GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
    font.GetCharacterWidth(c, 0, 0);
    font.FindKerningPair(static_cast<uint16_t>(c), 'V', pair);
  }
  font.GetCharacterRenderInfo('A', 20, 1, vert, uv, flipped);
  font.GetTabWidth();
  font.GetLineSpacing(24);
  font.GetUnitsPerPixel();
  TextMeshSettings settings;
  settings.SetFont(&font);
  settings.SetText("AV\tx\ny A");
  settings.lineSpacing = 1;
  settings.tabWidth = font.GetTabWidth();
  settings.anchor = 4;
  settings.alignment = 1;
  std::vector<TextMeshVertex> vertices(4 * settings.GetLength());
  std::vector<uint16_t> indices(6 * settings.GetLength());
  int vertexCount = 0, indexCount = 0;
  AABB bounds;
  settings.GenerateMesh(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
  const uint16_t text[] = {'A', 'V', ' ', 'w', 'o', 'r', 'd', '\t', 'x', '\n', 0x141};
  TextMeshGenerator2& generator =
      TextMeshGenerator2::Get(text, sizeof(text) / sizeof(text[0]), &font, 4, 20, 16, 0, 0);
  generator.GetCursorIndex(Rectf(0, 0, 100, 100), Vector2f(5, 5));
  generator.GetCursorPosition(Rectf(0, 0, 100, 100), 100);
  TextMeshGenerator2::Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureStarted();
  FuzzInputBlocks blocks(data, size);
  SerializedFile file;
  if (!file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0)) return 0;
  for (const ObjectEntry& entry : file.GetObjects()) {
    if (entry.classID != ClassID(Font)) continue;
    Object* object = nullptr;
    file.ReadObject(entry.pathID, 0, kCreateObjectDefault, false, nullptr, object);
    if (object && object->GetClassID() == ClassID(Font)) Exercise(*static_cast<Font*>(object));
    DestroySingleObject(object);
  }
  return 0;
}
