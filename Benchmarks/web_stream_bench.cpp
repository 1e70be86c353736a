// Decoding a 50 MB web-stream container through the engine's incremental
// decoder (its own thread, fed in 128 KB pieces as a download would be),
// against `xz --format=lzma -d` decoding the same LZMA payload in the same
// run. Both report MB/s of decompressed data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/WebStream/WebStreamWriter.h"

namespace {

constexpr size_t kPayloadBytes = 50u << 20;

// Text-like data that compresses about as well as player data does.
const std::string& Container() {
  static const std::string container = [] {
    std::string data(kPayloadBytes, '\0');
    uint32_t state = 7;
    for (size_t i = 0; i < data.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      data[i] = char((state >> 29) == 0 ? (state >> 8) : "abcdefgh"[(state >> 26) & 7]);
    }
    std::string out, error;
    WebStreamPackOptions options;
    options.compressionLevel = 1;
    if (!WriteWebStreamContainer({{"data", data}}, options, out, error)) std::abort();
    return out;
  }();
  return container;
}

void BM_WebStreamDecode(benchmark::State& state) {
  const std::string& container = Container();
  size_t produced = 0;
  for (auto _ : state) {
    WebStream* stream = new WebStream();
    stream->AddRef();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(container.data());
    for (size_t at = 0; at < container.size(); at += WebStream::kChunkSize) {
      const size_t take = std::min(WebStream::kChunkSize, container.size() - at);
      stream->FeedDownloadData(bytes + at, take, at + take == container.size());
    }
    while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.0005);
    if (stream->GetError()) state.SkipWithError(stream->GetError());
    produced += stream->GetDecoder().GetDecompressedBytes();
    stream->Release();
  }
  state.counters["MB/s"] = benchmark::Counter(double(produced) / (1 << 20), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WebStreamDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The reference: xz decoding the payload (the part after the header is an
// "lzma alone" file: properties, 8-byte size, data).
void BM_XzLzmaDecodeReference(benchmark::State& state) {
  const std::string& container = Container();
  WebStreamHeader header;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(container.data());
  WebStream::ParseHeader(header, bytes, bytes + container.size());
  char path[] = "/tmp/web_stream_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, container.data() + header.headerSize, container.size() - header.headerSize) < 0) {
    state.SkipWithError("cannot write the payload");
    return;
  }
  close(fd);
  const std::string command = std::string("xz --format=lzma -d -c ") + path + " > /dev/null";
  size_t produced = 0;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("xz failed (is xz-utils installed?)");
      break;
    }
    produced += kPayloadBytes + 4 + 4 + 1 + 8;
  }
  unlink(path);
  state.counters["MB/s"] = benchmark::Counter(double(produced) / (1 << 20), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XzLzmaDecodeReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
