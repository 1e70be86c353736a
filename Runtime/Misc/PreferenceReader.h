#pragma once
// How engine code reads an integer player preference. The preference store
// (the user defaults of the application host) installs its reader at
// start-up; until one is installed every read answers its default. Main
// thread.
#include <string>

// Answers the stored integer under key, or defaultValue when there is none.
typedef int (*IntPreferenceReader)(const std::string& key, int defaultValue);

// Installs the reader; null restores the default reader.
void SetIntPreferenceReader(IntPreferenceReader reader);
int ReadIntPreference(const std::string& key, int defaultValue);
