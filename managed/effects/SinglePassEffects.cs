using KorvoEngine;

// Effects whose whole logic is handing their settings to the shader and
// drawing the camera image through every pass of the material once. What
// they look like is the assigned shader's choice. Texture and amount names
// are shared with their shaders (Shaders/*.shader).
public static class SinglePassProperties
{
	public const string Texture = "_EffectTex";
	public const string Strength = "_Strength";
	public const string Amount = "_Amount";
}

public class SingleTextureEffect : ShaderEffectBase
{
	public Texture texture;

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		Material m = material;
		m.SetTexture(SinglePassProperties.Texture, texture);
		Graphics.Blit(source, destination, m);
	}
}

public class SquaredStrengthEffect : ShaderEffectBase
{
	public float strength = 0.2f;

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		Material m = material;
		m.SetFloat(SinglePassProperties.Strength, (float)((double)strength * strength));
		Graphics.Blit(source, destination, m);
	}
}

public class TextureAndAmountEffect : ShaderEffectBase
{
	public Texture texture;
	public float amount = 0f;

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		Material m = material;
		m.SetTexture(SinglePassProperties.Texture, texture);
		m.SetFloat(SinglePassProperties.Amount, amount);
		Graphics.Blit(source, destination, m);
	}
}

public class PlainShaderEffect : ShaderEffectBase
{
	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		Graphics.Blit(source, destination, material);
	}
}
