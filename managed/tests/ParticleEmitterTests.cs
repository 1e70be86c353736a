using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class ParticleEmitterTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly GameObject owner = new GameObject("emitter owner");

		public ParticleEmitterTests()
		{
			made.Add(owner);
		}

		public void Dispose()
		{
			foreach (Object o in made)
				if (o != null) Object.DestroyImmediate(o);
		}

		public void TestTheGameObjectFindsItsEmitter()
		{
			Check.True(owner.particleEmitter == null, "no emitter yet");
			ParticleEmitter emitter = owner.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
			Check.True(emitter != null, "an ellipsoid emitter is a ParticleEmitter");
			Check.Same(emitter, owner.particleEmitter, "particleEmitter");
		}

		public void TestEmitOnAnInactiveAndOnADestroyedObject()
		{
			ParticleEmitter emitter = owner.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
			owner.active = false;
			emitter.emit = false;
			emitter.emit = true;
			owner.active = true;
			Check.Same(emitter, owner.particleEmitter, "the emitter survives");
			Object.DestroyImmediate(owner);
			Check.Throws<NullReferenceException>(() => emitter.emit = true, "emit on a destroyed emitter");
		}
	}
}
