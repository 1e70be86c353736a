/*
 * Plays a movie against the shell's clock without decoding it. The duration comes from scanning
 * the whole file for the movie header. Play, Pause and Stop move between running and paused time.
 * Update, called from the run loop, first reports the preload and on later calls ends playback
 * once the elapsed time reaches the duration.
 */
#include "Platform/Shell/MoviePlayer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Platform/Shell/Shell.h"

namespace shell {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint64_t BigEndian64(const uint8_t* p) { return (uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4); }

// Walks the boxes of [at, end) for "moov" and inside it "mvhd".
double FindDuration(const std::vector<uint8_t>& data, size_t at, size_t end, bool insideMovie) {
  // Each box needs at least its 4-byte size and 4-byte type.
  while (at + 8 <= end) {
    uint64_t size = BigEndian32(&data[at]);
    size_t headerSize = 8;
    // A size of 1 means a 64-bit size follows the type; 0 means the box runs to the end of the
    // range.
    if (size == 1) {
      if (at + 16 > end) return 0;
      size = BigEndian64(&data[at + 8]);
      headerSize = 16;
    } else if (size == 0) {
      size = end - at;
    }
    // Rejects a size smaller than its header or past the range, which would stall or overrun the
    // walk.
    if (size < headerSize || size > end - at) return 0;
    const std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
    const size_t body = at + headerSize;
    // The result inside the first "moov" is final, even when it is 0.
    if (!insideMovie && type == "moov") return FindDuration(data, body, size_t(at + size), true);
    if (insideMovie && type == "mvhd" && body + 4 <= at + size) {
      const uint8_t version = data[body];
      // Version 1 has 64-bit times, so the timescale sits 20 bytes into the body and a 64-bit
      // duration at 24; version 0 has them at 12 and 16 with 32 bits. A timescale of 600 and a
      // duration of 3000 give 5 s.
      if (version == 1 && body + 32 <= at + size) {
        const uint32_t scale = BigEndian32(&data[body + 20]);
        return scale ? double(BigEndian64(&data[body + 24])) / scale : 0;
      }
      if (body + 20 <= at + size) {
        const uint32_t scale = BigEndian32(&data[body + 12]);
        return scale ? double(BigEndian32(&data[body + 16])) / scale : 0;
      }
      return 0;
    }
    at += size_t(size);
  }
  return 0;
}

std::string PathFromURL(const std::string& url) {
  if (url.compare(0, 7, "file://") == 0) return url.substr(7);
  return url;
}

}  // namespace

double ReadMovieFileDuration(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) data.insert(data.end(), buffer, buffer + read);
  std::fclose(file);
  return FindDuration(data, 0, data.size(), false);
}

MoviePlayer::MoviePlayer(Shell& shell, const std::string& url) : m_Shell(shell), m_Path(PathFromURL(url)) {
  m_Duration = ReadMovieFileDuration(m_Path);
}

MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::SetBackgroundColor(float r, float g, float b, float a) {
  m_Background[0] = r;
  m_Background[1] = g;
  m_Background[2] = b;
  m_Background[3] = a;
}

double MoviePlayer::Now() const {
  const Timebase timebase = m_Shell.GetTimebase();
  // Ticks scaled by the timebase give nanoseconds, then seconds.
  return double(m_Shell.GetAbsoluteTime()) * timebase.numerator / timebase.denominator * 1e-9;
}

void MoviePlayer::Play() {
  // A file that could not be read never plays; a second Play keeps the first start time.
  if (m_Playing || m_Duration < 0) return;
  m_Playing = true;
  m_PlayStart = Now();
}

void MoviePlayer::Pause() {
  if (!m_Playing) return;
  // Adds the stretch since the last Play, so a later Play resumes the count.
  m_PlayedBefore += Now() - m_PlayStart;
  m_Playing = false;
}

void MoviePlayer::Stop() {
  m_Playing = false;
  m_PlayedBefore = 0;
}

void MoviePlayer::Update() {
  // The first Update only reports the preload and returns; the end of playback is checked from the
  // next call on.
  if (!m_PreloadReported) {
    m_PreloadReported = true;
    if (m_PreloadDidFinish) m_PreloadDidFinish(m_Duration < 0 ? "The movie file could not be opened." : "");
    return;
  }
  // A 0 s movie ends at the first check after Play.
  if (m_Playing && m_PlayedBefore + (Now() - m_PlayStart) >= m_Duration) {
    m_Playing = false;
    m_PlayedBefore = 0;
    if (m_PlaybackDidFinish) m_PlaybackDidFinish();
  }
}

}  // namespace shell
