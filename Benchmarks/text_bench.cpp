// Text layout throughput, each figure beside its reference from the same run:
// - the GUI text cache: 300 distinct labels looked up a frame
//   (TextMeshGenerator2::Get, all cached), against a std::unordered_map
//   lookup of the same 300 texts as keys;
// - a 2000-unit text laid out by the screen-text layout into stream memory
//   (TextMeshSettings::GenerateMesh, as GUIText streams it every frame),
//   against a bare loop that turns the same glyph records into the same
//   quads (pen offset, character size, pair kerning added) and writes them
//   to an array.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// Times two text paths, each against a minimal reference from the same run. One path is the GUI
// text cache, looked up for 300 labels already cached; it is compared with a std::unordered_map
// lookup. The other is the screen-text layout of a 2000-unit text; it is compared with a loop that
// builds the same quads from looked-up glyph records. BenchFont builds one synthetic font on first
// use and shares it with every benchmark. Labels and LongText build identical inputs for each
// pair. main prints each pair's time ratio when both results exist and the reference is nonzero.
const char* const kGetName = "BM_TextMeshGeneratorGet";
const char* const kMapName = "BM_UnorderedMapLookup";
const char* const kLayoutName = "BM_TextMeshLayout";
const char* const kLoopName = "BM_BareGlyphLoop";
const int kLabels = 300;
const int kUnits = 2000;

// Printable ASCII, 6 to 12 units wide, with a few kerning pairs.
Font& BenchFont() {
  // The lambda runs once, on first use, so engine start-up and font building happen before any
  // timed loop that calls BenchFont.
  static Font* font = [] {
    RunTestStartUp(&RegisterEngineClasses);
    Font* made = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
    made->Reset();
    made->m_GridFont = false;
    made->m_LineSpacing = 16;
    for (uint32_t c = 32; c < 127; ++c) {
      CharacterInfo info;
      info.index = c;
      // Widths cycle through 6 to 12 units. For example, 'A' (65) gives 65 % 7 = 2, so w = 8 and
      // the advance is 9.
      const float w = 6.0f + static_cast<float>(c % 7);
      info.vert = Rectf(0, -2, w, -12);
      // The glyphs are laid out on a 16 by 8 grid of texture cells: column c % 16, row c / 16.
      // Character 126 lands in row 7, the last one.
      info.uv = Rectf((c % 16) / 16.0f, (c / 16) / 8.0f, 1 / 16.0f, 1 / 8.0f);
      info.width = w + 1;
      made->m_CharacterRects.push_back(info);
    }
    // These three pairs all occur in LongText ("AVocado To Water"), so every repetition of the
    // phrase exercises kerning.
    made->m_KerningValues.insert({{'A', 'V'}, -1.5f});
    made->m_KerningValues.insert({{'T', 'o'}, -1.0f});
    made->m_KerningValues.insert({{'W', 'a'}, -0.5f});
    made->PostLoad(4);
    return made;
  }();
  return *font;
}

std::vector<std::u16string> Labels() {
  std::vector<std::u16string> labels;
  for (int i = 0; i < kLabels; ++i) {
    // Multiplying by 7919 gives each index a different number, so all 300 labels are distinct
    // cache keys.
    const std::string text = "Label " + std::to_string(i * 7919) + " of the menu";
    labels.emplace_back(text.begin(), text.end());
  }
  return labels;
}

void BM_TextMeshGeneratorGet(benchmark::State& state) {
  Font& font = BenchFont();
  const std::vector<std::u16string> labels = Labels();
  auto get = [&](const std::u16string& text) -> TextMeshGenerator2& {
    return TextMeshGenerator2::Get(reinterpret_cast<const uint16_t*>(text.data()), text.size(), &font, 0, 0, 16, 0, 0);
  };
  // One untimed pass fills the cache, so the timed loop measures only hits.
  for (const std::u16string& text : labels) get(text);
  for (auto _ : state)
    for (const std::u16string& text : labels) benchmark::DoNotOptimize(&get(text));
  TextMeshGenerator2::Flush();
}
BENCHMARK(BM_TextMeshGeneratorGet)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapLookup(benchmark::State& state) {
  const std::vector<std::u16string> labels = Labels();
  std::unordered_map<std::u16string, int> map;
  for (size_t i = 0; i < labels.size(); ++i) map[labels[i]] = static_cast<int>(i);
  for (auto _ : state)
    for (const std::u16string& text : labels) benchmark::DoNotOptimize(map.find(text)->second);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);

std::vector<uint16_t> LongText() {
  const std::string words = "AVocado To Water lorem ipsum dolor sit amet ";
  std::vector<uint16_t> units;
  while (units.size() < static_cast<size_t>(kUnits)) units.push_back(static_cast<uint8_t>(words[units.size() % words.size()]));
  return units;
}

void BM_TextMeshLayout(benchmark::State& state) {
  TextMeshSettings settings;
  settings.SetFont(&BenchFont());
  settings.SetUnits(LongText());
  settings.lineSpacing = 1;
  settings.pixelCorrect = true;
  // Four vertices and six indices per unit leave room for a quad for every character of the text.
  std::vector<TextMeshVertex> vertices(4 * kUnits);
  std::vector<uint16_t> indices(6 * kUnits);
  for (auto _ : state) {
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    settings.GenerateMesh(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
    benchmark::DoNotOptimize(vertices.data());
  }
}
BENCHMARK(BM_TextMeshLayout)->Unit(benchmark::kMicrosecond);

void BM_BareGlyphLoop(benchmark::State& state) {
  Font& font = BenchFont();
  const std::vector<uint16_t> text = LongText();
  // The glyph records, looked up once as a layout would per character.
  struct Glyph {
    Rectf vert, uv;
    float advance;
  };
  // The table covers codes 0 to 127, and each text unit is masked with 127 below, so any unit
  // indexes within it.
  std::vector<Glyph> glyphs(128);
  for (int c = 0; c < 128; ++c) {
    bool flipped = false;
    font.GetCharacterRenderInfo(c, 0, 0, glyphs[c].vert, glyphs[c].uv, flipped);
    glyphs[c].advance = font.GetCharacterWidth(c, 0, 0);
  }
  std::vector<TextMeshVertex> vertices(4 * kUnits);
  const float size = 1;
  for (auto _ : state) {
    float penX = 0;
    const float penY = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph& g = glyphs[text[i] & 127];
      float pair = 0;
      // The kerning of the pair (previous, current) shifts the pen before the glyph is placed. The
      // kerning values set in BenchFont are negative, so the glyph moves left: 'V' after 'A' moves
      // by -1.5.
      if (i > 0 && font.FindKerningPair(text[i - 1], text[i], pair)) penX += size * pair;
      const float x = penX + g.vert.x * size, y = penY + g.vert.y * size;
      const float w = g.vert.width * size, h = g.vert.height * size;
      TextMeshVertex* v = &vertices[4 * i];
      // The corners run bottom-left, bottom-right, top-right, top-left, with the texture's v
      // flipped, since uv.y + height is assigned to the first edge.
      v[0] = TextMeshVertex{Vector3f(x, y, 0), Vector2f(g.uv.x, g.uv.y + g.uv.height)};
      v[1] = TextMeshVertex{Vector3f(x + w, y, 0), Vector2f(g.uv.x + g.uv.width, g.uv.y + g.uv.height)};
      v[2] = TextMeshVertex{Vector3f(x + w, y + h, 0), Vector2f(g.uv.x + g.uv.width, g.uv.y)};
      v[3] = TextMeshVertex{Vector3f(x, y + h, 0), Vector2f(g.uv.x, g.uv.y)};
      penX += g.advance * size;
    }
    benchmark::DoNotOptimize(vertices.data());
  }
}
BENCHMARK(BM_BareGlyphLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double get = 0, map = 0, layout = 0, loop = 0;
    // The ratio is printed only when both times exist and the map's is positive, so it never
    // divides by zero.
    if (times.Time(kGetName, get) && times.Time(kMapName, map) && map > 0)
      std::printf("GUI text cache, %d labels a frame: %.2f us; unordered_map lookup of the same keys %.2f us: %.2fx "
                  "its time\n",
                  kLabels, get, map, get / map);
    if (times.Time(kLayoutName, layout) && times.Time(kLoopName, loop) && loop > 0)
      std::printf("screen-text layout of %d units: %.1f us; bare glyph-to-quad loop %.1f us: %.2fx its time\n", kUnits,
                  layout, loop, layout / loop);
  });
}
