#pragma once
// The scripting host's side of the network layer's script calls: which
// behaviour methods may be called remotely, and their invocation with the
// arguments read from the call's bits.
#include <set>

struct MonoClass;
struct MonoMethod;

// Installs the network layer's script host (NetworkRPCHost).
void InstallNetworkRPCScripting();
void UninstallNetworkRPCScripting();
// Registers the name of every method of a script class (up to the engine's
// behaviour base) that carries the call attribute; returns those methods.
std::set<MonoMethod*> RegisterScriptRPCMethods(MonoClass* klass);
