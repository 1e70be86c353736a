using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// An image filter on its camera: blits its source into its destination
	// through its material (a copy without one). It may disable another
	// filter while it runs, and may read the screen pixel at (2, 2) after
	// its blit when the destination is the screen.
	public class ImageFilterProbe : MonoBehaviour
	{
		public Material material;
		public ImageFilterProbe disableWhileRendering;
		public int renders;
		public bool sawSource;
		public bool destinationWasScreen;
		public Color screenPixel;

		void OnRenderImage(RenderTexture source, RenderTexture destination)
		{
			renders++;
			sawSource = source != null;
			destinationWasScreen = destination == null;
			if (disableWhileRendering != null) disableWhileRendering.enabled = false;
			if (material != null)
				Graphics.Blit(source, destination, material);
			else
				Graphics.Blit(source, destination);
			if (destination == null) screenPixel = ScreenPixel();
		}

		public static Color ScreenPixel()
		{
			Texture2D pixel = new Texture2D(1, 1);
			pixel.ReadPixels(new Rect(2, 2, 1, 1), 0, 0, false);
			Color c = pixel.GetPixel(0, 0);
			Object.DestroyImmediate(pixel);
			return c;
		}
	}

	// On a camera that draws over the screen after the others: the screen
	// pixel at (2, 2) as the cameras before it left it.
	public class ScreenReadProbe : MonoBehaviour
	{
		public int reads;
		public Color screenPixel;

		void OnPostRender()
		{
			reads++;
			screenPixel = ImageFilterProbe.ScreenPixel();
		}
	}
}
