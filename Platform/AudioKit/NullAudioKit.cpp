#include "Platform/AudioKit/NullAudioKit.h"

namespace audiokit {

void NullSystem::Record(const std::string& call) {
  if (calls_.size() >= 65536) calls_.erase(calls_.begin(), calls_.begin() + 32768);  // keep memory bounded
  calls_.push_back(call);
}

Result NullSystem::ForcedResult(const char* name) {
  auto it = failures_.find(name);
  if (it == failures_.end()) return kOk;
  const Result result = it->second.first;
  if (--it->second.second <= 0) failures_.erase(it);
  return result;
}

void NullSystem::EndChannel(const Channel& channel) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // stop() is the same as an end for the handle; keep it out of the record.
  const size_t before = calls_.size();
  channel.stop();
  calls_.resize(before);
}

std::vector<std::string> NullSystem::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls_)
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  return out;
}

}  // namespace audiokit
