/*
 * The installed reader is kept in a file-level pointer; each read forwards key and default to it,
 * or answers the default when none is set.
 */
#include "Runtime/Misc/PreferenceReader.h"

namespace {

IntPreferenceReader gIntPreferenceReader = nullptr;

}  // namespace

void SetIntPreferenceReader(IntPreferenceReader reader) { gIntPreferenceReader = reader; }

int ReadIntPreference(const std::string& key, int defaultValue) {
  return gIntPreferenceReader ? gIntPreferenceReader(key, defaultValue) : defaultValue;
}
