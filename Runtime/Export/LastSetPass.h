#pragma once
// What the last successful Material.SetPass of a script made current: the
// material's shader and the channel assignment of the pass. Immediate mesh
// drawing from scripts draws with it. Main thread only.
struct ChannelBindingSet;

struct LastSetPassRecord {
  int shaderInstanceID = 0;
  const ChannelBindingSet* channels = nullptr;
};

LastSetPassRecord& GetLastSetPass();
