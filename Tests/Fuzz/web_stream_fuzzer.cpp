// libFuzzer target: the input is fed to a web stream as a download would
// arrive, in chunks of random sizes drawn from the input; the
// decoder thread decodes it into memory, the frame update reads its
// directory. Any crash, hang, sanitizer report or leak fails.
#include <cstddef>
#include <cstdint>

#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {
void DiscardConsole(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetConsoleSink(&DiscardConsole), true);
  (void)quiet;
  // The chunk sizes follow from the input itself, so a container the tool
  // wrote stays whole and still arrives in varied pieces.
  uint32_t state = uint32_t(size) * 2654435761u;
  for (size_t i = 0; i < size; i += 97) state = state * 31u + data[i];
  WebStream* stream = new WebStream();
  stream->AddRef();
  for (size_t at = 0, take = 0; at < size; at += take) {
    state = state * 1664525u + 1013904223u;
    const size_t chunk = 1 + (state >> 16) % 9000;
    take = size - at < chunk ? size - at : chunk;
    stream->FeedDownloadData(data + at, take, at + take == size);
    UpdateWebStreamFiles();
  }
  if (size == 0) stream->FeedDownloadData(nullptr, 0, true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.0002);
  UpdateWebStreamFiles();
  stream->Release();
  return 0;
}
