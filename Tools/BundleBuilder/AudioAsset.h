#pragma once
// AudioClip assets for the bundle builder: an object entry of class
// "AudioClip" may carry "audio" instead of its data fields:
//
//   {"class": "AudioClip", "pathID": 7, "fields": {"m_Name": "Beep"},
//    "audio": {"tone": {"hz": 1000, "amplitude": 0.5, "seconds": 1.0},  // or:
//              "click": {"seconds": 1.0},   // one full-scale sample, then silence
//              or "blip", "chime", "noise", "chord" (AudioSynth.h)
//              "rate": 44100, "channels": 1,
//              "encoding": "wav",          // "wav", "vorbis" or "mp3"
//              "loadType": 0,              // 0 decompress on load, 1 compressed in memory,
//                                          // 2 streamed from the streaming resource file
//              "3D": true}}
//
// The builder fills "m_Type" (20 WAV, 14 Ogg Vorbis, 13 MPEG), "m_Format"
// (0), "m_3D", "m_UseHardware" (false), "m_Stream" and "m_AudioData" with
// the encoded bytes. A streamed clip's bytes are appended to the file's
// streaming resource image (streamingImage; null refuses load type 2) and
// "m_AudioData" names their place there.
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

bool BuildAudioClipFields(const OrderedJson& audio, OrderedJson& fields, std::string& error,
                          std::vector<uint8_t>* streamingImage = nullptr);
