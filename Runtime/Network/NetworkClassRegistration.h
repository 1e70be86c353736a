#pragma once
// Registers the classes of the networking library (NetworkManager,
// MasterServerInterface) with the class registry. Called once by the
// start-up registration, before InitializeAllClasses.
void RegisterNetworkClasses();
