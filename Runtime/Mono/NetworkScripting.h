#pragma once
// The scripting host's side of networking (NetworkScriptHost): a script
// behaviour observed by a network view serializes its state in
// "OnSerializeNetworkView" through a managed BitStream. Installed with the
// other scripting seams while the managed runtime runs.
void InstallNetworkScripting();
void UninstallNetworkScripting();
