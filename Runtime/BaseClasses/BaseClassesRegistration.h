#pragma once
// The object model's own classes, and the steps that complete the class
// registry once every subsystem has registered its classes. Main thread only.

// Registers EditorExtension, GameObject, Component, Behaviour, Transform,
// the manager bases, TagManager, NotificationManager and NamedObject.
void RegisterBaseClasses();

// Completes the registry after registration: the derived-from table, the
// message ids, the manager slots' classes, the classes' initialize hooks and
// the message tables. Call once, after the last class is registered.
void CompleteClassRegistration();
