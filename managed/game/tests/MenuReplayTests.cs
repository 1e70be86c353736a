using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The menu played by the player's input script (Tests/Menu/input.txt,
	// through the device's touches): the fixture menu with captions in the
	// popup font, seen only by its own camera; title page, kind page, back,
	// options with sliders dragged, back; on every settled page the captions'
	// lit pixels lie inside their glyph quads. CTest runs it twice over fresh
	// user data and compares the screenshots of the two runs, then once more
	// over the first run's data, whose start shows what the first stored
	// (Tests/Menu/RunMenuReplay.cmake). Without the replay's filter the test ends at once:
	// it needs the script's touches.
	public class MenuReplayTests : IDisposable
	{
		public const string Filter = "MenuReplayTests";
		MenuFixture f;
		Camera hidden;

		public void Dispose()
		{
			if (hidden != null) hidden.enabled = true;
			if (f != null) f.Dispose();
		}

		static string Stored()
		{
			return String.Format(System.Globalization.CultureInfo.InvariantCulture,
				"music {0:0.00}, effects {1:0.00}, sensitivity {2:0.00}, low detail {3}",
				PlayerPrefs.GetFloat(CGameLiterals.MusicVolumeKey), PlayerPrefs.GetFloat(CGameLiterals.EffectsVolumeKey),
				PlayerPrefs.GetFloat(CGameLiterals.RotationSensitivityKey), PlayerPrefs.GetInt(CGameLiterals.LowDetailKey));
		}

		void Caption(Transform button, UISpriteText prototype)
		{
			GameObject caption = new GameObject(button.name + " Caption");
			caption.transform.parent = button;
			caption.transform.localPosition = new Vector3(0F, 0.12F, -0.06F);
			UISpriteText text = caption.AddComponent(typeof(UISpriteText)) as UISpriteText;
			text.renderer.sharedMaterial = prototype.m_Material;
			text.m_CharacterSize = 0.007F;
			text.m_Alignment = 1;
			text.font = UIGlyphTable.Parse(prototype.m_Glyphs.text);
			text.SetText(button.name);
			captions.Add(text);
		}

		readonly List<UISpriteText> captions = new List<UISpriteText>();

		// The frame read back: every lit (white) pixel lies inside the screen
		// rectangle of one of the captions' glyph quads (a pixel's margin for
		// filtering), and the captions on screen light some.
		void CheckCaptionPixels(string what)
		{
			int w = (int)f.camera.pixelWidth, h = (int)f.camera.pixelHeight;
			Texture2D frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			List<Rect> glyphs = new List<Rect>();
			foreach (UISpriteText text in captions)
			{
				if (!text.renderer.enabled) continue;
				Vector3[] v = (text.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh.vertices;
				for (int q = 0; q + 3 < v.Length; q += 4)
				{
					float x0 = float.MaxValue, y0 = float.MaxValue, x1 = float.MinValue, y1 = float.MinValue;
					for (int k = 0; k < 4; ++k)
					{
						Vector3 p = f.camera.WorldToScreenPoint(text.transform.TransformPoint(v[q + k]));
						x0 = Math.Min(x0, p.x); x1 = Math.Max(x1, p.x); y0 = Math.Min(y0, p.y); y1 = Math.Max(y1, p.y);
					}
					if (x1 - x0 >= 0.5F && y1 - y0 >= 0.5F) glyphs.Add(Rect.MinMaxRect(x0 - 1F, y0 - 1F, x1 + 1F, y1 + 1F));
				}
			}
			int lit = 0, stray = 0;
			for (int y = 0; y < h; ++y)
				for (int x = 0; x < w; ++x)
				{
					Color c = frame.GetPixel(x, y);
					if (c.r < 0.6F || c.g < 0.6F || c.b < 0.6F) continue;
					++lit;
					Vector2 centre = new Vector2(x + 0.5F, y + 0.5F);
					bool inside = false;
					foreach (Rect r in glyphs)
						if (r.Contains(centre)) { inside = true; break; }
					if (!inside) ++stray;
				}
			Object.DestroyImmediate(frame);
			Check.True(lit > 50, what + ": the captions light " + lit + " pixels");
			Check.Equal(0, stray, what + ": lit pixels outside every glyph rectangle (of " + lit + ")");
		}

		public IEnumerator TestTheScriptedMenuRun()
		{
			string filter = Environment.GetEnvironmentVariable("KORVO_TEST_FILTER");
			if (filter == null || filter.IndexOf(Filter, StringComparison.Ordinal) < 0) yield break;
			Debug.ReportInfo("Stored options at start: " + Stored());
			f = new MenuFixture();
			UIManager.PointerSource = null;
			hidden = GameObject.Find(CMenuLiterals.CameraName).camera;
			hidden.enabled = false;
			GameObject popup = Resources.Load(CGameLiterals.PopupPrefab, typeof(GameObject)) as GameObject;
			UISpriteText prototype = popup.GetComponent(typeof(UISpriteText)) as UISpriteText;
			Material[] looks = {
				Resources.Load("Materials/Tile/Blue", typeof(Material)) as Material,
				Resources.Load("Materials/Tile/Green", typeof(Material)) as Material };
			f.menu.Init();
			for (int p = 0; p < CMainMenu.PageCount; ++p)
				foreach (CMenuButton b in f.menu.m_Pages[p].m_Buttons)
				{
					b.renderer.sharedMaterial = looks[p % 2];
					Caption(b.transform, prototype);
				}
			foreach (UISlider s in f.sliders.Values)
			{
				s.renderer.sharedMaterial = looks[0];
				s.Knob.renderer.sharedMaterial = looks[1];
			}
			f.lowDetail.renderer.sharedMaterial = looks[1];
			GameObject.Find(CMenuLiterals.RecalibrateName).renderer.sharedMaterial = looks[1];
			int[] pages = { 1, 0, 6, 6, 0 };
			int[] frames = { 100, 180, 240, 300, 370 };
			for (int step = 0; step < pages.Length; ++step)
			{
				while (Time.frameCount < frames[step]) yield return null;
				Check.Equal(pages[step], f.menu.GetPageNumber(), "page at frame " + frames[step]);
				yield return new WaitForEndOfFrame();
				CheckCaptionPixels("page " + pages[step]);
			}
			Check.Near(f.sliders[CMenuLiterals.MusicSliderName].Value, PlayerPrefs.GetFloat(CGameLiterals.MusicVolumeKey), 0F,
				"the dragged music volume stored");
			Check.Near(f.sliders[CMenuLiterals.SensitivityKey].Value, PlayerPrefs.GetFloat(CGameLiterals.RotationSensitivityKey),
				0F, "the dragged sensitivity stored");
			Check.Near(f.sound.m_EffectSource.volume, PlayerPrefs.GetFloat(CGameLiterals.EffectsVolumeKey), 0F,
				"the pressed effects volume stored");
			Debug.ReportInfo("Stored options: " + Stored());
		}
	}
}
