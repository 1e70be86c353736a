using System;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The play screen as its prefab lays it out, far from the scene: the five
	// pages with their buttons (the resume, continue and back buttons share a
	// name, as do the two quits), the recalibrate button, the sensitivity
	// slider, the overlay, a renderer for the menu to switch off, and a
	// camera of its own with the colour-offset effect, which stands in as
	// the main camera until Dispose (made after the scene's first frame, whose
	// controller start-up stores the scene's camera).
	public class PlayMenuFixture : IDisposable
	{
		public static readonly Vector3 Origin = new Vector3(0F, 3000F, 0F);

		public readonly List<Object> made = new List<Object>();
		public CPlayMenu menu;
		public ColorOffsetEffect effect;
		public Camera camera;
		public GameObject recalibrate, slider, pause, overlayPart;
		public Renderer backdrop;
		readonly Camera savedMain;
		readonly int savedVariant;

		static readonly string[][] s_PageButtons = {
			new string[] { "Pause" },
			new string[] { "Resume", "Quit", "Options", "Achievements", "Leaderboard" },
			new string[] { "Resume" },
			new string[] { "Quit", "Replay", "Share" },
			new string[] { "Resume" },
		};

		public GameObject Make(string name, Transform parent, Vector3 local)
		{
			GameObject o = new GameObject(name);
			if (parent != null) o.transform.parent = parent;
			o.transform.localPosition = local;
			made.Add(o);
			return o;
		}

		public PlayMenuFixture(int variant)
		{
			savedMain = CModeController.s_MainCamera;
			savedVariant = CModeController.Instance.m_Variant;
			CModeController.Instance.m_Variant = variant;
			GameObject cameraObject = Make("Play Test Camera", null, Origin + new Vector3(0F, 0F, -10F));
			camera = cameraObject.AddComponent(typeof(Camera)) as Camera;
			camera.enabled = false;
			effect = cameraObject.AddComponent(typeof(ColorOffsetEffect)) as ColorOffsetEffect;
			effect.shader = Shader.Find("Diffuse");
			effect.enabled = false;
			CModeController.s_MainCamera = camera;

			GameObject root = Make("Play Test Root", null, Origin);
			menu = root.AddComponent(typeof(CPlayMenu)) as CPlayMenu;
			GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(box);
			box.transform.position = Origin + new Vector3(0F, 0F, 30F);
			backdrop = box.renderer;
			menu.m_Renderer = backdrop;
			recalibrate = Button(CMenuLiterals.GameRecalibrateName, root.transform, new Vector3(2.5F, -2.5F, 0F), false).gameObject;
			for (int p = 0; p < s_PageButtons.Length; ++p)
			{
				GameObject pageObject = Make(((eGameMenuPages)p).ToString(), root.transform, Vector3.zero);
				CGameMenuPage page = pageObject.AddComponent(typeof(CGameMenuPage)) as CGameMenuPage;
				string[] names = s_PageButtons[p];
				page.m_Buttons = new CGameMenuButton[names.Length];
				for (int b = 0; b < names.Length; ++b)
				{
					// The resume buttons slide; the others scale in place.
					bool slides = names[b] == "Resume" || b % 2 == 1;
					page.m_Buttons[b] = Button(names[b], pageObject.transform, new Vector3(slides ? 0.2F : 0F, 2F - 1.1F * b, 0F), slides);
				}
				if (p == 0) pause = page.m_Buttons[0].gameObject;
				if (p == 2)
				{
					slider = Make(CMenuLiterals.SensitivityKey, pageObject.transform, new Vector3(0F, -1F, 0F));
					slider.AddComponent(typeof(UISlider));
				}
			}
			GameObject overlay = Make(CGameLiterals.PlayOverlayName, root.transform, new Vector3(0F, 0F, 5F));
			overlayPart = GameObject.CreatePrimitive(PrimitiveType.Cube);
			made.Add(overlayPart);
			overlayPart.transform.parent = overlay.transform;
		}

		CGameMenuButton Button(string name, Transform parent, Vector3 local, bool slides)
		{
			GameObject o = Make(name, parent, local);
			o.AddComponent(typeof(UIButton));
			CGameMenuButton button = o.AddComponent(typeof(CGameMenuButton)) as CGameMenuButton;
			button.m_Slides = slides;
			return button;
		}

		public void Dispose()
		{
			CModeController.s_MainCamera = savedMain;
			CModeController.Instance.m_Variant = savedVariant;
			for (int i = made.Count - 1; i >= 0; --i)
				if (made[i] != null) Object.DestroyImmediate(made[i]);
		}
	}
}
