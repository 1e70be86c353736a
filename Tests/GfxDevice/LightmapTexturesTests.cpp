// The lightmap manager's device texture pairs: taken from the list's
// textures on load and after every change, zero where a reference finds no
// texture, and (0, 0) past the end of the list.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Each test gets a fresh LightmapSettings and three reset Texture2D objects, and TearDown destroys
// whatever is still in m_Textures, so a test that destroys one of them must also take it out of
// the vector.
class LightmapTexturesTest : public RenderTargetTest {
 protected:
  void SetUp() override {
    RenderTargetTest::SetUp();
    m_Settings = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
    for (int i = 0; i < 3; ++i) {
      m_Textures.push_back(static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D))));
      m_Textures.back()->Reset();
    }
  }
  void TearDown() override {
    DestroySingleObject(m_Settings);
    for (Texture2D* texture : m_Textures) DestroySingleObject(texture);
    RenderTargetTest::TearDown();
  }
  // References carry instance ids, and a null object gives id 0; the lookup then yields texture 0
  // for that half of the pair.
  static LightmapData Entry(const Object* main, const Object* indirect) {
    LightmapData data;
    data.m_Lightmap = LightmapData::TextureReference(main ? main->GetInstanceID() : 0);
    data.m_IndirectLightmap = LightmapData::TextureReference(indirect ? indirect->GetInstanceID() : 0);
    return data;
  }
  typedef std::pair<unsigned int, unsigned int> Pair;
  // Indexes the current vector, so after the erase below ID(1) is the texture that was created
  // third.
  unsigned int ID(int i) const { return m_Textures[size_t(i)]->GetTextureID(); }

  LightmapSettings* m_Settings = nullptr;
  std::vector<Texture2D*> m_Textures;
};

TEST_F(LightmapTexturesTest, PairsFollowTheListThroughEveryChange) {
  // An object with an instance id that is not a Texture2D, so entry 2 must come out as (0, 0).
  RenderTexture* notATexture2D = MakeRenderTexture(8, 8);
  m_Settings->SetLightmaps(
      {Entry(m_Textures[0], m_Textures[1]), Entry(nullptr, m_Textures[2]), Entry(notATexture2D, nullptr)});
  EXPECT_EQ(m_Settings->GetLightmapTextures(0), Pair(ID(0), ID(1)));
  EXPECT_EQ(m_Settings->GetLightmapTextures(1), Pair(0u, ID(2)));
  EXPECT_EQ(m_Settings->GetLightmapTextures(2), Pair(0u, 0u));  // only 2D textures count
  // One past the end, the top of the byte range and a negative index all read as (0, 0) instead of
  // failing.
  for (int index : {3, 255, -1}) EXPECT_EQ(m_Settings->GetLightmapTextures(index), Pair(0u, 0u)) << index;

  // An append (empty too) takes the ids again: a destroyed texture reads 0.
  DestroySingleObject(m_Textures[1]);
  // Dropping the pointer keeps TearDown from destroying the same object a second time.
  m_Textures.erase(m_Textures.begin() + 1);
  // Even an empty append rebuilds the pairs, which is why slot 0's indirect half now reads 0.
  m_Settings->AppendLightmaps({});
  EXPECT_EQ(m_Settings->GetLightmaps().size(), 3u);
  EXPECT_EQ(m_Settings->GetLightmapTextures(0), Pair(ID(0), 0u));
  m_Settings->AppendLightmaps({Entry(m_Textures[1], m_Textures[0])});
  EXPECT_EQ(m_Settings->GetLightmapTextures(3), Pair(ID(1), ID(0)));

  // Past the limit the appended entries are empty and look up (0, 0).
  {
    ConsoleCapture console;
    // The list holds 4 entries, and 4 + 250 = 254 reaches the limit without going over it.
    m_Settings->AppendLightmaps(std::vector<LightmapData>(250, Entry(m_Textures[0], nullptr)));
    EXPECT_EQ(console.Text(), "");  // exactly full
  }
  EXPECT_EQ(m_Settings->GetLightmaps().size(), 254u);
  EXPECT_EQ(m_Settings->GetLightmapTextures(253), Pair(ID(0), 0u));
  {
    ConsoleCapture console;
    // With 254 entries already present, 254 + 2 = 256 would go over; the message reports 0
    // appended, yet the list still grows to 256 with entries that look up (0, 0).
    m_Settings->AppendLightmaps({Entry(m_Textures[0], nullptr), Entry(m_Textures[0], nullptr)});
    EXPECT_EQ(console.Count("Can't append 2 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                            "only 0 lightmaps."),
              1)
        << console.Text();
  }
  EXPECT_EQ(m_Settings->GetLightmaps().size(), 256u);
  EXPECT_EQ(m_Settings->GetLightmapTextures(254), Pair(0u, 0u));
  EXPECT_EQ(m_Settings->GetLightmapTextures(255), Pair(0u, 0u));

  // A load builds them from the stored list.
  LightmapSettings* stored = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  // Entry 0 refers to the texture created third, by instance id.
  stored->SetLightmaps({Entry(m_Textures[1], nullptr)});
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*stored, &bytes);
  // The source is destroyed before the read, so the loaded copy can rely only on the bytes.
  DestroySingleObject(stored);
  LightmapSettings* loaded = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  ASSERT_TRUE(ReadObjectFromVector(loaded, bytes));
  // Reading alone leaves the pairs unbuilt.
  EXPECT_EQ(loaded->GetLightmapTextures(0), Pair(0u, 0u));
  // PostLoad is the step that resolves the stored references into device ids.
  loaded->PostLoad(0);
  EXPECT_EQ(loaded->GetLightmapTextures(0), Pair(ID(1), 0u));
  DestroySingleObject(loaded);
  DestroySingleObject(notATexture2D);
}

}  // namespace
