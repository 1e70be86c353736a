using System;
using System.IO;
using KorvoEngine;
using Object = KorvoEngine.Object;

// Renders its camera once into a large off-screen target on request (or when
// the shot key is released) and writes the picture as PNG under the
// persistent data path (the bundle's Data folder is read-only on a phone).
// The request is cleared before the shot, so a failed write is reported once
// and not retried every frame; the picture's texture is destroyed after
// encoding.
public class CHiResScreenshot : MonoBehaviour
{
	public int width = 2550;
	public int height = 3300;
	public bool requested = false;
	// The folder the shots go to; empty: the persistent data path.
	public string m_Folder = "";

	public static string ShotName(int width, int height)
	{
		return ShotName(Application.persistentDataPath, width, height);
	}

	public static string ShotName(string folder, int width, int height)
	{
		return string.Format("{0}/screen_{1}x{2}_{3}.png", folder, width, height,
			DateTime.Now.ToString("yyyy-MM-dd_HH-mm-ss"));
	}

	public void RequestShot()
	{
		requested = true;
	}

	void LateUpdate()
	{
		requested = requested || Input.QueryKeyUp("k");
		if (!requested)
			return;
		requested = false;
		Camera eye = camera;
		RenderTexture target = new RenderTexture(width, height, 24);
		eye.targetTexture = target;
		Texture2D picture = new Texture2D(width, height, TextureFormat.RGB24, false);
		eye.Render();
		RenderTexture.active = target;
		picture.ReadPixels(new Rect(0, 0, width, height), 0, 0);
		eye.targetTexture = null;
		RenderTexture.active = null;
		Object.Destroy(target);
		byte[] png = picture.EncodeToPNG();
		Object.Destroy(picture);
		string name = m_Folder.Length > 0 ? ShotName(m_Folder, width, height) : ShotName(width, height);
		try
		{
			File.WriteAllBytes(name, png);
		}
		catch (Exception e)
		{
			Debug.ReportError("The screenshot " + name + " could not be written: " + e.Message);
			return;
		}
		Debug.ReportInfo("Screenshot written to " + name);
	}
}
