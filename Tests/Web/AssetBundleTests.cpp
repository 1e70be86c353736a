// An asset bundle written by korvo-bundle, packed by korvo-webstream, decoded
// from the container into memory and loaded through the persistent manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"

namespace {

int RunCommand(const std::string& command) { return std::system(command.c_str()); }

// The container of a bundle file "CAB-bundle": an AssetBundle (path id 1)
// and two text assets.
std::string BundleContainer() {
  RunTestStartUp(&RegisterEngineClasses);
  const std::string description = TestTemporaryPath("bundle.json");
  const std::string text =
      R"({"objects": [
        {"class": "AssetBundle", "pathID": 1, "fields": {"m_Name": "bundle",
          "m_PreloadTable": [{"m_FileID": 0, "m_PathID": 2}],
          "m_Container": [{"first": "assets/notes.txt", "second": {"preloadIndex": 0, "preloadSize": 1, "asset": {"m_FileID": 0, "m_PathID": 2}}},
                          {"first": "assets/notes.txt", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"m_FileID": 0, "m_PathID": 3}}}],
          "m_MainAsset": {"preloadIndex": 0, "preloadSize": 1, "asset": {"m_FileID": 0, "m_PathID": 2}},
          "m_ScriptCompatibility": []}},
        {"class": "TextAsset", "pathID": 2, "fields": {"m_Name": "notes", "m_Script": "hello from the bundle"}},
        {"class": "TextAsset", "pathID": 3, "fields": {"m_Name": "second", "m_Script": "also here"}}
      ]})";
  EXPECT_TRUE(WriteBytesToFile(text.data(), int(text.size()), description));
  const std::string serialized = TestTemporaryPath("bundle.assets");
  const std::string container = TestTemporaryPath("bundle.kweb");
  EXPECT_EQ(0, RunCommand(std::string(KORVO_BUNDLE_TOOL) + " " + description + " " + serialized));
  EXPECT_EQ(0, RunCommand(std::string(KORVO_WEBSTREAM_TOOL) + " pack " + container + " CAB-bundle=" + serialized));
  std::string bytes;
  EXPECT_TRUE(ReadStringFromFile(&bytes, container));
  return bytes;
}

// A memory stream that registers its files, fed the whole container and
// updated until ready.
WebStream* DecodeRegistered(const std::string& bytes) {

  WebStream* stream = new WebStream();
  stream->AddRef();
  stream->SetRegisterFiles(true);
  for (size_t at = 0; at < bytes.size(); at += 1000)
    stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min<size_t>(1000, bytes.size() - at),
                             at + 1000 >= bytes.size());
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  UpdateWebStreamFiles();
  EXPECT_EQ(nullptr, stream->GetError());
  EXPECT_TRUE(stream->IsReady());
  return stream;
}

}  // namespace

TEST(AssetBundle, MainAssetLoadsFromAContainerMadeByTheTool) {
  const std::string bytes = BundleContainer();
  PathNamePersistentManager manager(16);
  WebStream* stream = DecodeRegistered(bytes);
  ASSERT_EQ(nullptr, stream->GetError());
  manager.Lock();
  EXPECT_TRUE(manager.IsStreamLoaded("CAB-bundle"));
  manager.Unlock();

  const int bundleID = manager.GetInstanceIDFromPathAndPathID("CAB-bundle", 1);
  AssetBundle* bundle = dynamic_cast<AssetBundle*>(manager.ReadObject(bundleID));
  ASSERT_NE(nullptr, bundle);
  EXPECT_EQ(4, bundle->GetHideFlags());
  EXPECT_EQ(2u, bundle->m_Container.count("assets/notes.txt"));
  EXPECT_EQ(1u, bundle->m_PreloadTable.size());
  TextAsset* main = dynamic_cast<TextAsset*>(bundle->GetMainAsset());
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("hello from the bundle", main->GetScript());
  // The bundle keeps the stream whose memory holds its file.
  bundle->SetWebStream(stream, {"CAB-bundle"});
  DestroySingleObject(main);
  DestroySingleObject(bundle);
}

TEST(AssetBundle, RegisteredFilesKeepTheirStreamAfterItsRelease) {
  const std::string bytes = BundleContainer();
  PathNamePersistentManager manager(16);
  WebStream* stream = DecodeRegistered(bytes);
  ASSERT_EQ(nullptr, stream->GetError());
  // The downloader lets go at once; the file's bytes are still the stream's.
  stream->Release();
  const int noteID = manager.GetInstanceIDFromPathAndPathID("CAB-bundle", 3);
  TextAsset* note = dynamic_cast<TextAsset*>(manager.ReadObject(noteID));
  ASSERT_NE(nullptr, note);
  EXPECT_EQ("also here", note->GetScript());
  DestroySingleObject(note);
  // Closing the file lets the stream go (a leak check catches one kept).
  manager.UnloadStream("CAB-bundle");
  EXPECT_EQ(nullptr, manager.ReadObject(manager.GetInstanceIDFromPathAndPathID("CAB-bundle", 2)));
}
