#pragma once
// The network benchmarks' player: the classes a network manager needs, the
// loopback network and the hand-stepped clock installed, and the manager.
#include "Benchmarks/NetworkBenchClock.h"
#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Threads/Thread.h"

inline NetworkManager* StartBenchNetworkManager(net::NetFactory* factory, ManualClock* clock) {
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterBaseClasses();
  RegisterInputClasses();
  RegisterNetworkClasses();
  CompleteClassRegistration();
  InstallNet(factory);
  SetTimeManagerClock(clock);
  NetworkManager* manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
  SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
  return manager;
}
