#pragma once
// Registers the classes of the animation library (AnimationManager,
// AnimationClip, Animation) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterAnimationClasses();
