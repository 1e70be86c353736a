using System;
using KorvoEngine;

// Renders the camera image through one of six shaders chosen by mode:
// 0 (and below) F, 1 D (with anisotropic filtering of the source during the
// blit), 2 E, 3 C with two parameters and one of two passes, 4 A, 5 B in
// two passes through a temporary of the source's size; 6 and above copy.
// All six materials are prepared on every render, so a missing shader
// switches the effect off whatever the mode.
[Serializable]
public class ModeSwitchEffect : FilterEffectBase
{
	public const string FirstParameterProperty = "_SwitchFirst";
	public const string SecondParameterProperty = "_SwitchSecond";

	public Shader shaderA;
	public Material materialA;
	public Shader shaderB;
	public Material materialB;
	public Shader shaderC;
	public Material materialC;
	public Shader shaderD;
	public Material materialD;
	public Shader shaderE;
	public Material materialE;
	public Shader shaderF;
	public Material materialF;
	public int mode;
	public bool altPassC;
	public float paramC1;
	public float paramC2;
	public bool altPassB;

	public ModeSwitchEffect()
	{
		mode = 0;
		altPassC = false;
		paramC1 = 0.2f;
		paramC2 = 18.0f;
		altPassB = false;
	}

	public virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
	{
		PrepareMaterials();
		if (mode < 3)
		{
			Material material = mode == 2 ? materialE : (mode == 1 ? materialD : materialF);
			if (mode == 1)
				source.anisoLevel = 4;
			Graphics.Blit(source, destination, material);
			if (mode == 1)
				source.anisoLevel = 0;
		}
		else if (mode == 4)
		{
			Graphics.Blit(source, destination, materialA);
		}
		else if (mode == 5)
		{
			source.anisoLevel = 0;
			RenderTexture t = RenderTexture.GetTemporary(source.width, source.height, 0, RenderTextureFormat.Default);
			Graphics.Blit(source, t, materialB, 0);
			Graphics.Blit(t, destination, materialB, altPassB ? 2 : 1);
			RenderTexture.ReleaseTemporary(t);
		}
		else if (mode == 3)
		{
			source.anisoLevel = 0;
			materialC.SetFloat(FirstParameterProperty, paramC1);
			materialC.SetFloat(SecondParameterProperty, paramC2);
			Graphics.Blit(source, destination, materialC, altPassC ? 1 : 0);
		}
		else
		{
			Graphics.Blit(source, destination);
		}
	}

	public virtual void Start()
	{
		PrepareMaterials();
		VerifySupport(false);
	}

	public virtual void PrepareMaterials()
	{
		materialD = RequireMaterial(shaderD, materialD);
		materialE = RequireMaterial(shaderE, materialE);
		materialF = RequireMaterial(shaderF, materialF);
		materialC = RequireMaterial(shaderC, materialC);
		materialA = RequireMaterial(shaderA, materialA);
		materialB = RequireMaterial(shaderB, materialB);
	}

	public override void Main()
	{
	}
}
