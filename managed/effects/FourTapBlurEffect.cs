using KorvoEngine;

// Blurs the camera image: a four-sample downsample to a quarter of the
// width and height, a few four-tap cone passes whose taps move out by
// spread texels each iteration, and the small result stretched over the
// destination. The shader is this class's own text, compiled once into one
// material that every instance shares; disabling any instance destroys
// both, and the next instance to start or render makes them again.
public class FourTapBlurEffect : MonoBehaviour
{
	// Each pass averages the four taps the multi-tap blit gives the four
	// texture units: each stage mixes its tap into the mean of the ones
	// before it by 1 / (stage + 1).
	public const string ShaderSource =
		"Shader \"Hidden/FourTapBlur\" {\n" +
		"  Properties { _MainTex (\"\", 2D) = \"white\" {} }\n" +
		"  SubShader {\n" +
		"    Pass {\n" +
		"      ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n" +
		"      SetTexture [_MainTex] { combine texture }\n" +
		"      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.5) combine texture lerp(constant) previous }\n" +
		"      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.3333333) combine texture lerp(constant) previous }\n" +
		"      SetTexture [_MainTex] { constantColor (0, 0, 0, 0.25) combine texture lerp(constant) previous }\n" +
		"    }\n" +
		"  }\n" +
		"  Fallback Off\n" +
		"}\n";

	static Material s_Material;

	public int iterations = 3;
	public float spread = 0.6f;

	static Material sharedMaterial
	{
		get
		{
			if (!s_Material)
			{
				s_Material = new Material(ShaderSource);
				s_Material.hideFlags = EffectSupport.RuntimeHideFlags;
				s_Material.shader.hideFlags = EffectSupport.RuntimeHideFlags;
			}
			return s_Material;
		}
	}

	// The class field keeps the dead material; the accessor remakes it.
	void OnDisable()
	{
		if (s_Material)
		{
			Object.DestroyImmediate(s_Material.shader);
			Object.DestroyImmediate(s_Material);
		}
	}

	void Start()
	{
		if (!SystemInfo.supportsImageEffects)
		{
			enabled = false;
			return;
		}
		if (!sharedMaterial.shader.isSupported)
			enabled = false;
	}

	void ConePass(RenderTexture source, RenderTexture destination, int iteration)
	{
		float off = (float)(0.5 + iteration * (double)spread);
		Graphics.BlitMultiTap(source, destination, sharedMaterial, new Vector2[] {
			new Vector2(-off, -off), new Vector2(-off, off), new Vector2(off, off), new Vector2(off, -off) });
	}

	void DownsamplePass(RenderTexture source, RenderTexture destination)
	{
		Graphics.BlitMultiTap(source, destination, sharedMaterial, new Vector2[] {
			new Vector2(-1f, -1f), new Vector2(-1f, 1f), new Vector2(1f, 1f), new Vector2(1f, -1f) });
	}

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		int w = source.width / 4, h = source.height / 4;
		RenderTexture a = RenderTexture.GetTemporary(w, h, 0, EffectSupport.DefaultFormat);
		RenderTexture b = RenderTexture.GetTemporary(w, h, 0, EffectSupport.DefaultFormat);
		DownsamplePass(source, a);
		bool toggle = true;
		for (int i = 0; i < iterations; i++)
		{
			if (toggle)
				ConePass(a, b, i);
			else
				ConePass(b, a, i);
			toggle = !toggle;
		}
		Graphics.Blit(toggle ? a : b, destination);
		RenderTexture.ReleaseTemporary(a);
		RenderTexture.ReleaseTemporary(b);
	}
}
