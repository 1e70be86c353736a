#pragma once
// The physics kit over Debian's Bullet (libbullet-dev): scenes are Bullet
// discrete dynamics worlds stepped on the calling thread, one Bullet step of
// the elapsed time per Simulate; actors are rigid bodies whose solid shapes
// form one compound, trigger shapes ride along as contact-free objects;
// contacts and trigger overlaps are compared step to step to give touch
// start, stay and end. README.md says what is modelled and what is not.
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physkit {

class BulletPhysicsKit : public PhysicsKit {
 public:
  SDK* CreateSDK(const SDKDesc& desc, std::function<void(const std::string&)> reporter) override;
  void ReleaseSDK(SDK& sdk) override;
};

}  // namespace physkit
