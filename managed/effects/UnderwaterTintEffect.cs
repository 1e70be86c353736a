using KorvoEngine;

// The reflective water's image effect: two passes of one shader, along x
// and then along y, tinted with the water material's underwater colour.
// The water surface adds it to the main camera at run time, with no shader
// set: the effect then takes its shader by name, and with no shader or no
// water material it hands the picture on unchanged instead of blitting
// through a missing material.
public class UnderwaterTintEffect : MonoBehaviour
{
	public const string ShaderName = "Hidden/Effects/UnderwaterTint";
	public const string TintProperty = "_TintColor";
	public const string StrengthProperty = "_Strength";
	public const string DirectionProperty = "_Direction";

	public Shader shader;
	public ReflectiveWaterSurface waterSurface;
	public float strength = 0.125f;
	public Color tint = new Color(0.0f, 0.0f, 1.0f, 1.0f);

	Material m_Material;

	public void Start()
	{
		CreateMaterial();
	}

	public void CreateMaterial()
	{
		if (!shader)
			shader = Shader.Find(ShaderName);
		if (!shader)
			return;
		m_Material = new Material(shader);
		m_Material.hideFlags = EffectSupport.RuntimeHideFlags;
	}

	public void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		WaveFieldManager manager = WaveFieldManager.Instance;
		if (!m_Material || !manager || !manager.material)
		{
			Graphics.Blit(source, destination);
			return;
		}
		tint = manager.GetMaterialColor(ReflectiveWaterSurface.UnderwaterColorProperty);
		RenderTexture temp = RenderTexture.GetTemporary(source.width, source.height, 0, EffectSupport.DefaultFormat);
		m_Material.SetColor(TintProperty, tint);
		m_Material.SetFloat(StrengthProperty, strength);
		m_Material.SetVectorAsColor(DirectionProperty, new Vector4(1.0f, 0.0f, 0.0f, 0.0f));
		Graphics.Blit(source, temp, m_Material, 0);
		m_Material.SetVectorAsColor(DirectionProperty, new Vector4(0.0f, 1.0f, 0.0f, 0.0f));
		Graphics.Blit(temp, destination, m_Material, 0);
		RenderTexture.ReleaseTemporary(temp);
	}
}
