using KorvoEngine;

// Shifts the camera image's colours by amount × colour offset (the pause
// screen's tint). The offset may be negative; the fixed-function device
// clamps constant colours to 0 .. 1, so beside the amount and the offset the
// step hands the shader the scaled offset split into its raised and its
// lowered part, which the shader adds and subtracts in two combiner stages.
public class ColorOffsetEffect : ShaderEffectBase
{
	public const string AmountProperty = "_Amount";
	public const string OffsetProperty = "_Offset";
	public const string RaiseProperty = "_OffsetRaise";
	public const string LowerProperty = "_OffsetLower";

	public float amount = 0.5f;
	public Color colorOffset = new Color(0.095f, -0.0254f, -0.111f, 0f);

	void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		Material m = material;
		m.SetFloat(AmountProperty, amount);
		m.SetColor(OffsetProperty, colorOffset);
		Color c = colorOffset;
		m.SetColor(RaiseProperty, new Color(Raised(c.r), Raised(c.g), Raised(c.b), Raised(c.a)));
		m.SetColor(LowerProperty, new Color(Raised(-c.r), Raised(-c.g), Raised(-c.b), Raised(-c.a)));
		Graphics.Blit(source, destination, m);
	}

	float Raised(float offset)
	{
		return Mathf.Max(offset * amount, 0f);
	}
}
