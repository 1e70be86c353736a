using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// What the fixed camera sees of the cube: the fixture's camera looks
	// along +z at face 0 from 10 units out; the "Sun" is a white directional
	// light of intensity 0.5 shining along +z, and the level's ambient light
	// is black. The tiles' material is the vertex-lit diffuse surface over a
	// white texture doubled, so a tile facing the light shows
	// 2 x colour x 0.5 x (N . L) of its material.
	public class FrameTests : IDisposable
	{
		public const string FrameFile = "cube-face.png";
		public const string ExpectationFile = "cube-face.txt";
		const float LightIntensity = 0.5F;
		static readonly Vector3 LightDirection = new Vector3(0F, 0F, 1F);

		readonly List<Object> made = new List<Object>();

		public void Dispose()
		{
			CGameManager.s_Playing = false;
			foreach (Object o in made) Object.Destroy(o);
			if (Board.Ready) Board.Deal(Board.CleanColours(), null);
		}

		struct Probe
		{
			public int x, y;
			public Color32 colour;
			public string what;
		}

		static byte ToByte(float v)
		{
			return (byte)Math.Round(255.0 * Math.Max(0.0, Math.Min(1.0, v)));
		}

		static Color32 Lit(Material material, Vector3 normal)
		{
			Color c = material.GetColor("_Color");
			float light = 2F * LightIntensity * Math.Max(0F, Vector3.DotProduct(normal, -LightDirection));
			return new Color32(ToByte(c.r * light), ToByte(c.g * light), ToByte(c.b * light), 255);
		}

		static void PixelIs(Color32 expected, Color actual, string what)
		{
			Color32 got = new Color32(ToByte(actual.r), ToByte(actual.g), ToByte(actual.b), 255);
			bool near = Math.Abs(expected.r - got.r) <= 3 && Math.Abs(expected.g - got.g) <= 3 && Math.Abs(expected.b - got.b) <= 3;
			Check.True(near, what + ": expected " + expected + " but was " + got);
		}

		// Face 0 with the clean board, nine of its tiles wearing the nine
		// overlays: each tile's centre shows the overlay's material, a point
		// near its edge the tile's own; the face turned away draws nothing.
		public IEnumerator TestTheVisibleFace()
		{
			while (!Board.Ready) yield return null;
			Board.Deal(Board.CleanColours(), null);
			CColorManager colours = CColorManager.Instance;
			for (int slot = 0; slot < CColorManager.SlotCount; slot++)
			{
				CCubeTile t = Board.Tile(0, slot / 3, slot % 3);
				t.SetSpecial(CColorManager.SlotKinds[slot]);
				t.SetColour(t.m_Colour);
			}
			CGameManager.s_Playing = true;
			yield return null;
			yield return null;
			yield return new WaitForEndOfFrame();
			Camera camera = GameObject.Find(CGameLiterals.CameraName).camera;
			int w = (int)camera.pixelWidth, h = (int)camera.pixelHeight;
			Texture2D frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			made.Add(frame);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);

			List<Probe> probes = new List<Probe>();
			for (int r = 0; r < 4; r++)
				for (int c = 0; c < 4; c++)
				{
					CCubeTile t = Board.Tile(0, r, c);
					Vector3 normal = -t.transform.forwardAxis;
					Vector3 centre = camera.WorldToScreenPoint(t.transform.position);
					Vector3 edge = camera.WorldToScreenPoint(t.transform.position + new Vector3(0.33F, 0.33F, 0F));
					string name = "tile " + r + "," + c;
					Color32 own = Lit(colours.TileMaterials[t.m_Colour], normal);
					int slot = CColorManager.SlotOfKind(t.m_Special);
					Color32 middle = slot < 0 ? own : Lit(colours.SpecialMaterials(slot)[t.m_Colour], normal);
					probes.Add(new Probe { x = (int)centre.x, y = (int)centre.y, colour = middle, what = name + (slot < 0 ? " centre" : " overlay " + slot) });
					probes.Add(new Probe { x = (int)edge.x, y = (int)edge.y, colour = own, what = name + " near its corner" });
				}
			// Between two tiles of face 0 the gap shows the dark body, lit
			// (where the bobbing cube is now).
			Vector3 gap = camera.WorldToScreenPoint(Board.Cube.transform.TransformPoint(new Vector3(0F, 1F, -1.95F)));
			Material body = (Resources.Load(CGameLiterals.BodyPrefab, typeof(GameObject)) as GameObject).renderer.sharedMaterial;
			probes.Add(new Probe { x = (int)gap.x, y = (int)gap.y, colour = Lit(body, new Vector3(0F, 0F, -1F)), what = "the body between tiles" });
			foreach (Probe p in probes) PixelIs(p.colour, frame.GetPixel(p.x, p.y), p.what);
			// Face 2 looks away; the side faces are edge-on to this camera.
			foreach (CCubeTile[] row in Board.Cube.m_Faces[2].m_Tiles)
				foreach (CCubeTile t in row) Check.True(!t.renderer.enabled, Board.Name(t) + " faces away and is not drawn");

			string folder = Application.persistentDataPath;
			Directory.CreateDirectory(folder);
			File.WriteAllBytes(Path.Combine(folder, FrameFile), frame.EncodeToPNG());
			using (StreamWriter expected = new StreamWriter(Path.Combine(folder, ExpectationFile)))
			{
				expected.WriteLine(w + " " + h);
				foreach (Probe p in probes)
					expected.WriteLine(p.x + " " + p.y + " " + p.colour.r + " " + p.colour.g + " " + p.colour.b + " " + p.what);
			}
		}

		Texture2D ReadFrame(Camera camera)
		{
			int w = (int)camera.pixelWidth, h = (int)camera.pixelHeight;
			Texture2D frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			made.Add(frame);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			return frame;
		}

		// A pressed tile lifts its model, drawn in its colour's highlight
		// material in front of the hole it leaves; pressed again, the model
		// sinks back and the tile shows its own material once more.
		public IEnumerator TestALiftedTileShowsItsHighlight()
		{
			while (!Board.Ready) yield return null;
			Turns.Prepare();
			CColorManager colours = CColorManager.Instance;
			CCubeTile t = Board.Tile(0, 1, 1);
			Vector3 normal = -t.transform.forwardAxis;
			Color32 own = Lit(colours.TileMaterials[t.m_Colour], normal);
			Color32 lifted = Lit(colours.HighlightMaterials[t.m_Colour], normal);
			Check.True(Math.Abs(own.g - lifted.g) > 20 || Math.Abs(own.b - lifted.b) > 20 || Math.Abs(own.r - lifted.r) > 20,
				"the fixture's highlight differs from the tile's own colour");
			Camera camera = CModeController.s_MainCamera;
			CGameManager.s_Playing = true;

			Turns.Press(t);
			for (int frames = 0; frames < 300 && t.m_AnimState == 1; frames++) yield return null;
			Check.True(t.m_AnimState == 2 || t.m_AnimState == 3, "the lift ended in the pulse, not " + t.m_AnimState);
			yield return new WaitForEndOfFrame();
			Texture2D frame = ReadFrame(camera);
			Vector3 top = camera.WorldToScreenPoint(t.m_Model.transform.position);
			PixelIs(lifted, frame.GetPixel((int)top.x, (int)top.y), "the lifted model");

			Turns.Press(t);
			for (int frames = 0; frames < 300 && t.m_AnimState != 0; frames++) yield return null;
			Check.Equal(0, t.m_AnimState, "the model sank back");
			yield return new WaitForEndOfFrame();
			frame = ReadFrame(camera);
			Vector3 centre = camera.WorldToScreenPoint(t.transform.position);
			PixelIs(own, frame.GetPixel((int)centre.x, (int)centre.y), "the tile after its model sank back");
			yield return Board.Cube.RunCoroutine(Turns.Settle());
		}
	}
}
