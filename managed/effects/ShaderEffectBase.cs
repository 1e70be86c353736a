using KorvoEngine;

// The base of the simple camera effects: one shader set in the scene, tested
// once at start, and the material of that shader made the first time a
// subclass asks for it. Subclasses add their settings and OnRenderImage; a
// subclass with start or disable conditions of its own declares a Start or
// OnDisable that calls the base's (FrameAccumulationEffect does both).
public class ShaderEffectBase : MonoBehaviour
{
	public Shader shader;
	Material m_Material;

	// Disables the effect when the device runs no image effects, or when the
	// shader is missing or cannot run here. Nothing tests it again later.
	protected void Start()
	{
		if (!SystemInfo.supportsImageEffects)
		{
			enabled = false;
			return;
		}
		if (!shader || !shader.isSupported)
			enabled = false;
	}

	// The effect's material, made from the shader when missing or destroyed.
	protected Material material
	{
		get
		{
			m_Material = EffectSupport.MaterialFor(shader, m_Material);
			return m_Material;
		}
	}

	// The field keeps the dead material; the accessor treats it as missing,
	// so the next render after re-enabling makes a fresh one.
	protected void OnDisable()
	{
		EffectSupport.Destroy(m_Material);
	}
}
