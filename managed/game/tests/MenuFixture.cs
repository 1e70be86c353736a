using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The main menu as the menu prefab lays it out, built by the test far
	// from the scene: seven pages of buttons (every other one sliding), the
	// options page's three sliders and low-detail toggle, the score table,
	// the recalibrate button, the kind preview, three click sounds, the
	// sound player, the mode controller, a tilt camera on the main camera,
	// and a camera of the test's own for fed taps. Dispose removes it all.
	// Controls keep the toolkit's unit size (their quads and boxes are made
	// when they are added), so buttons sit 1.1 apart. With s_FromPrefab set
	// the menu is instead the bundle's menu prefab, cloned at the origin.
	public class MenuFixture : IDisposable
	{
		public static readonly Vector3 Origin = new Vector3(3000F, 0F, 0F);
		// The bundle keeps it off the path the mode controller clones at start-up.
		public const string PrefabPath = "Tests/Main Menu";
		// Set while the menu tests run over the bundle's menu prefab.
		public static bool s_FromPrefab;

		public readonly List<Object> made = new List<Object>();
		public readonly List<string> log = new List<string>();
		public CMainMenu menu;
		public CSoundPlayer sound;
		public CModeController mode;
		public CTiltCamera tilt;
		public Camera camera;
		public UIFedPointers fed;
		public Dictionary<string, UISlider> sliders = new Dictionary<string, UISlider>();
		public UIToggle lowDetail;
		public CMenuPageItem item;
		readonly int savedVariant;
		readonly int savedScreen;
		readonly object[] saved;
		readonly int savedState;
		readonly Vector3 savedCameraPosition;
		readonly Quaternion savedCameraRotation;

		static readonly string[][] s_PageButtons = {
			new string[] { "Kind Classic", "Kind Timed", "Kind Moves", "Kind Zen", "Kind AR", "Options", "More" },
			new string[] { "Play", "Achievements", "Leaderboard", "Help", "Back" },
			new string[] { "Link Site", "Link Facebook", "Link Twitter", "Link Rate", "Back" },
			new string[] { "Back", "Scores Title" },
			new string[] { "Back", "Help Title" },
			new string[] { "Start", "Info", "Back" },
			new string[] { "Back", "Options Title" },
		};

		GameObject Make(string name, Transform parent, Vector3 local)
		{
			GameObject o = new GameObject(name);
			if (parent != null) o.transform.parent = parent;
			o.transform.localPosition = local;
			made.Add(o);
			return o;
		}

		public MenuFixture()
		{
			Application.SetLogHandler(delegate(string text, string stack, LogType type) { log.Add(text); });
			GameObject cameraObject = Make("Menu Test Camera", null, Origin + new Vector3(0F, 0F, -10F));
			camera = cameraObject.AddComponent(typeof(Camera)) as Camera;
			UIManager.AddCamera(camera, -1);
			fed = new UIFedPointers();
			UIManager.PointerSource = fed;

			// The scene's controller when it has one (the menus reach it through its lookup).
			if (Object.FindFirstObjectOfType(typeof(CModeController)) != null) mode = CModeController.Instance;
			else mode = Make("Menu Test Mode Controller", null, Vector3.zero).AddComponent(typeof(CModeController)) as CModeController;
			savedVariant = mode.m_Variant;
			savedScreen = mode.m_Screen;
			// A tapped Play starts the controller's screen flow, which moves the
			// scene's camera and fades the music: Dispose stops and undoes it.
			savedState = CModeController.s_State;
			Transform main = GameObject.Find(CMenuLiterals.CameraName).transform;
			savedCameraPosition = main.position;
			savedCameraRotation = main.rotation;
			// Likewise the scene's sound player, which gets the fixture's sources until Dispose.
			if (Object.FindFirstObjectOfType(typeof(CSoundPlayer)) != null) sound = CSoundPlayer.Instance;
			else sound = Make("Menu Test Sound Player", null, Vector3.zero).AddComponent(typeof(CSoundPlayer)) as CSoundPlayer;
			saved = new object[] { sound.m_MenuMusic, sound.m_GameMusic, sound.m_EffectSource, sound.m_ExtraSource0,
				sound.m_MusicVolume, sound.m_EffectsVolume, CModeController.s_SoundPlayer };
			sound.m_MenuMusic = Make("Menu Test Menu Music", null, Vector3.zero).AddComponent(typeof(AudioSource)) as AudioSource;
			sound.m_GameMusic = Make("Menu Test Game Music", null, Vector3.zero).AddComponent(typeof(AudioSource)) as AudioSource;
			sound.m_EffectSource = Make("Menu Test Effects", null, Vector3.zero).AddComponent(typeof(AudioSource)) as AudioSource;
			AudioSource[] clicks = new AudioSource[CMenuLiterals.SoundObjects.Length];
			for (int i = 0; i < clicks.Length; ++i)
				clicks[i] = Make(CMenuLiterals.SoundObjects[i], null, Vector3.zero).AddComponent(typeof(AudioSource)) as AudioSource;
			sound.m_ExtraSource0 = clicks[0];
			tilt = GameObject.Find(CMenuLiterals.CameraName).AddComponent(typeof(CTiltCamera)) as CTiltCamera;
			made.Add(tilt);

			if (s_FromPrefab)
			{
				FromPrefab();
				return;
			}
			GameObject root = Make("Menu Test Root", null, Origin);
			menu = root.AddComponent(typeof(CMainMenu)) as CMainMenu;
			GameObject backdrop = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(backdrop);
			backdrop.name = CMenuLiterals.MenuRendererName;
			backdrop.transform.position = Origin + new Vector3(0F, 0F, 30F);
			backdrop.renderer.enabled = false;
			GameObject preview = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(preview);
			preview.name = CMenuLiterals.PreviewName;
			preview.transform.position = Origin + new Vector3(0F, 0F, 40F);
			Make(CMenuLiterals.ScoreTableName, root.transform, new Vector3(0F, 0F, 5F)).AddComponent(typeof(CMenuScoreTable));
			Button(CMenuLiterals.RecalibrateName, root.transform, new Vector3(2.5F, -2.5F, 0F), false);

			for (int p = 0; p < s_PageButtons.Length; ++p)
			{
				GameObject pageObject = Make(((eMenuPages)p).ToString(), root.transform, Vector3.zero);
				CMenuPage page = pageObject.AddComponent(typeof(CMenuPage)) as CMenuPage;
				string[] names = s_PageButtons[p];
				page.m_Buttons = new CMenuButton[names.Length];
				for (int b = 0; b < names.Length; ++b)
				{
					bool slides = b % 2 == 1;
					page.m_Buttons[b] = Button(names[b], pageObject.transform, new Vector3(slides ? 0.2F : 0F, 3.3F - 1.1F * b, 0F),
						slides);
				}
				if (p == 0)
				{
					GameObject decoration = Make("Menu Test Decoration", pageObject.transform, new Vector3(-2.5F, 0F, 0F));
					decoration.transform.localScale = new Vector3(2F, 2F, 2F);
					item = decoration.AddComponent(typeof(CMenuPageItem)) as CMenuPageItem;
					page.m_Items = new CMenuPageItem[] { item };
				}
				if (p == 6)
				{
					page.m_Sliders = new CMenuSlider[] {
						Slider(CMenuLiterals.MusicSliderName, pageObject.transform, -0.5F, 0),
						Slider(CMenuLiterals.EffectsSliderName, pageObject.transform, -1.7F, 1),
						Slider(CMenuLiterals.SensitivityKey, pageObject.transform, -2.9F, 2) };
					GameObject toggleObject = Make(CMenuLiterals.LowDetailToggleName, pageObject.transform, new Vector3(1.8F, -1.7F, 0F));
					lowDetail = toggleObject.AddComponent(typeof(UIToggle)) as UIToggle;
					page.m_Toggles = new CMenuToggle[] { toggleObject.AddComponent(typeof(CMenuToggle)) as CMenuToggle };
				}
			}
		}

		// The menu prefab of the bundle, cloned at the origin: the menu, its
		// sliders, toggle and decoration as the prefab holds them.
		void FromPrefab()
		{
			GameObject prefab = Resources.Load(PrefabPath, typeof(GameObject)) as GameObject;
			Check.True(prefab != null, "the bundle holds the menu prefab");
			GameObject root = Object.ReplicateAt(prefab, Origin, Quaternion.identity) as GameObject;
			made.Add(root);
			menu = root.GetComponent(typeof(CMainMenu)) as CMainMenu;
			Check.True(menu != null, "the prefab's root is the menu");
			CMenuPage options = FindPage(root.transform, eMenuPages.MenuOptions);
			foreach (CMenuSlider slider in options.m_Sliders)
				sliders[slider.name] = slider.GetComponent(typeof(UISlider)) as UISlider;
			lowDetail = options.m_Toggles[0].GetComponent(typeof(UIToggle)) as UIToggle;
			item = FindPage(root.transform, eMenuPages.MenuTitle).m_Items[0];
		}

		static CMenuPage FindPage(Transform root, eMenuPages page)
		{
			foreach (Transform child in root)
				if (child.name == page.ToString()) return child.GetComponent(typeof(CMenuPage)) as CMenuPage;
			throw new CheckFailure("the prefab has no page " + page);
		}

		CMenuButton Button(string name, Transform parent, Vector3 local, bool slides)
		{
			GameObject o = Make(name, parent, local);
			o.transform.localScale = new Vector3(1F, 1F, 1F);
			if (name == CMenuLiterals.DeviceLimitedName) o.AddComponent(typeof(UIToggle));
			else o.AddComponent(typeof(UIButton));
			CMenuButton button = o.AddComponent(typeof(CMenuButton)) as CMenuButton;
			button.m_Slides = slides;
			button.m_Sound = 1 + name.Length % 3;
			return button;
		}

		CMenuSlider Slider(string name, Transform parent, float y, int kind)
		{
			GameObject o = Make(name, parent, new Vector3(-1.8F, y, 0F));
			UISlider slider = o.AddComponent(typeof(UISlider)) as UISlider;
			sliders[name] = slider;
			CMenuSlider script = o.AddComponent(typeof(CMenuSlider)) as CMenuSlider;
			script.m_Kind = kind;
			script.m_HandleName = name + slider.m_KnobSuffix;
			script.m_TrackName = name + slider.m_TrackSuffix;
			return script;
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			if (sound != null)
			{
				sound.m_MenuMusic = (AudioSource)saved[0];
				sound.m_GameMusic = (AudioSource)saved[1];
				sound.m_EffectSource = (AudioSource)saved[2];
				sound.m_ExtraSource0 = (AudioSource)saved[3];
				sound.m_MusicVolume = (float)saved[4];
				sound.m_EffectsVolume = (float)saved[5];
				sound.m_FadeToGame = false;
				sound.m_FadeToMenu = false;
			}
			CModeController.s_SoundPlayer = (CSoundPlayer)saved[6];
			if (mode != null)
			{
				mode.m_Variant = savedVariant;
				mode.m_Screen = savedScreen;
				CModeController.s_State = savedState;
			}
			Transform viewer = GameObject.Find(CMenuLiterals.CameraName).transform;
			viewer.position = savedCameraPosition;
			viewer.rotation = savedCameraRotation;
			if (viewer.camera != null) viewer.camera.ResetProjectionMatrix();
			UIManager.PointerSource = null;
			UIManager.RemoveCamera(camera);
			for (int i = made.Count - 1; i >= 0; --i)
				if (made[i] != null) Object.DestroyImmediate(made[i]);
		}

		// The page's button of that name.
		public CMenuButton ButtonOn(int page, string name)
		{
			foreach (CMenuButton b in menu.m_Pages[page].m_Buttons)
				if (b.name == name) return b;
			throw new CheckFailure("no button " + name + " on page " + page);
		}

		public Vector2 ScreenOf(Transform t)
		{
			Vector3 p = camera.WorldToScreenPoint(t.position);
			return new Vector2(p.x, p.y);
		}

		// Taps the object (press and release over it) and waits for the dispatch.
		public IEnumerator Tap(Transform t)
		{
			fed.Feed(new UITouch(7, ScreenOf(t)));
			fed.FeedNone();
			while (fed.Queued > 0) yield return null;
			yield return null;
		}

		// Waits until the menu is ready again, at most 2 s.
		public IEnumerator Settle()
		{
			for (int frames = 0; frames < 120 && !menu.m_Ready; ++frames) yield return null;
			Check.True(menu.m_Ready, "the page change released the ready flag");
			// The last animations of the change end after the flag.
			for (int frames = 0; frames < 40; ++frames) yield return null;
		}

		public int Count(string text)
		{
			int n = 0;
			foreach (string line in log)
				if (line.Contains(text)) ++n;
			return n;
		}

		public bool Logged(string text)
		{
			foreach (string line in log)
				if (line.Contains(text)) return true;
			return false;
		}
	}
}
