/*
 * Defines the engine's built-in messages as global records, each registering itself in the
 * identifier list while statics are initialized. Each record fixes the name, how scripts are
 * reached, and the parameter class that every handler of it must declare; their ids stay -1 until
 * MessageHandler::Initialize numbers them by name.
 */
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include "Runtime/BaseClasses/ClassIDs.h"

// Trigger messages carry a Collider object; a REGISTER_MESSAGE handler taking any other argument
// type is reported and left unsupported.
MessageIdentifier kTriggerEnter("OnTriggerEnter", MessageIdentifier::kSendToScripts, ClassID(Collider));
MessageIdentifier kTriggerExit("OnTriggerExit", MessageIdentifier::kSendToScripts, ClassID(Collider));
MessageIdentifier kTriggerStay("OnTriggerStay", MessageIdentifier::kSendToScripts, ClassID(Collider));
// Collisions carry a collision record, not an engine object.
MessageIdentifier kCollisionEnter("OnCollisionEnter", MessageIdentifier::kSendToScripts, kMessageParameterCollision);
MessageIdentifier kCollisionExit("OnCollisionExit", MessageIdentifier::kSendToScripts, kMessageParameterCollision);
MessageIdentifier kCollisionStay("OnCollisionStay", MessageIdentifier::kSendToScripts, kMessageParameterCollision);
// The float travels as its bits in the message word.
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, kMessageParameterFloat);
// Without kSendToScripts, only classes that register a handler of their own support this; a
// default handler alone does not.
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParameterInt);
MessageIdentifier kParticleCollision("OnParticleCollision", MessageIdentifier::kSendToScripts, ClassID(GameObject));
// Parameter class 0 means no parameter; a handler method without an argument declares 0, which is
// accepted.
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDidModifyMeshDelete("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::kNoOptions, 0);
// The only notification here: MessageHandler::Initialize skips it, so its id comes from the
// NotificationManager and the MessageHandler never lists it.
MessageIdentifier kDestroyedComponent("OnDestroyedComponent", MessageIdentifier::kUseNotificationManager, 0);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, ClassID(Component));
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts, 0);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts, 0);
// kDontSendToDisabled marks the render callbacks that disabled script behaviours do not get.
MessageIdentifier kWillRenderObject("OnWillRenderObject",
                                    MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, 0);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, 0);
MessageIdentifier kPostRender("OnPostRender",
                              MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, 0);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled,
                             0);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                         kMessageParameterControllerHit);
// Ids follow byte-wise name order, so this name sorts ahead of every On name in this list, and
// SetLightmapIndex sorts ahead of ShiftLightmapIndex.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParameterInt);
// The script parameter name is the managed type scripts receive instead of the int;
// GetRegisteredMessages reports a second OnServerInitialized record that names another type.
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                     "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                   "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::kSendToScripts, 0);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                      "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kSendToScripts,
                                          kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                   "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", MessageIdentifier::kSendToScripts,
                                                 kMessageParameterInt, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kSendToScripts,
                                                kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                     "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, kMessageParameterInt);
// The bool is stored as 0 or 1 in the message word.
MessageIdentifier kApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts, kMessageParameterBool);
MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts, kMessageParameterBool);
MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts, 0);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                  "TerrainChangedFlags");
// Shares the int parameter with ShiftLightmapIndex; the two are separate messages with separate
// ids.
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParameterInt);
