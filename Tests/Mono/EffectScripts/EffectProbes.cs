using KorvoEngine;

namespace KorvoEffectTests
{
	// Asks the base's material accessor twice in one render step and says
	// whether both answers were one material.
	public class TwiceAskedEffect : ShaderEffectBase
	{
		void OnRenderImage(RenderTexture source, RenderTexture destination)
		{
			Material first = material;
			Material second = material;
			Debug.ReportInfo(ReferenceEquals(first, second) ? "accessor: one material" : "accessor: two materials");
			Graphics.Blit(source, destination, second);
		}
	}
}
