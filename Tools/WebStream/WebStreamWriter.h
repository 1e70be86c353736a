#pragma once
// Writing and reading compressed web-stream containers for fixtures and the
// command line. The writer compresses with the LZMA SDK encoder; the reader
// goes through the engine's own WebStream, fed in chunks as a download is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WebStreamEntry {
  std::string name;
  std::string data;
};

struct WebStreamPackOptions {
  int formatVersion = 2;
  uint32_t levelsNeeded = 1;
  // The entries whose last byte completes a level, in order; empty: one
  // level, complete at the end of the data.
  std::vector<size_t> levelEnds;
  int compressionLevel = 5;
  std::string versionText1 = "korvo";
  std::string versionText2 = "1.0";
};

// The decompressed payload: the directory, then the files in order.
std::string BuildWebStreamPayload(const std::vector<WebStreamEntry>& entries, std::vector<uint32_t>* fileEnds = nullptr);
// The whole container; false with error set when compression fails.
bool WriteWebStreamContainer(const std::vector<WebStreamEntry>& entries, const WebStreamPackOptions& options,
                             std::string& container, std::string& error);

// A container around a given decompressed payload (hostile fixtures); one
// level per entry of levelEnds (offsets into the payload).
bool WriteWebStreamContainerFromPayload(const std::string& payload, const std::vector<uint32_t>& levelEnds,
                                        const WebStreamPackOptions& options, std::string& container,
                                        std::string& error);

// Decodes a container by feeding it to a WebStream in chunks of chunkSize
// bytes. False with the stream's message in error when it is not valid.
bool ReadWebStreamContainer(const uint8_t* data, size_t size, size_t chunkSize, std::vector<WebStreamEntry>& files,
                            std::string& error);
