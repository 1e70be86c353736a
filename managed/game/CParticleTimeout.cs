using KorvoEngine;

// After its lifetime the emitter stops emitting; an object without one is destroyed.
public class CParticleTimeout : MonoBehaviour
{
	public float lifetime = 1.5F;

	void Update()
	{
		lifetime -= Time.deltaTime;
		if (lifetime > 0F)
			return;
		ParticleEmitter emitter = gameObject.particleEmitter;
		if (emitter != null)
			emitter.emit = false;
		else
			Object.DestroyImmediate(gameObject);
	}
}
