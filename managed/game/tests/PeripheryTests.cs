using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The small components, the shadow's bookkeeping, the camera options'
	// states and the hi-res shot, over objects made here.
	public class PeripheryTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		readonly List<string> logged = new List<string>();

		public void Dispose()
		{
			Application.SetLogHandler(null);
			Time.timeScale = 1F;
			foreach (Object o in made) Object.Destroy(o);
		}

		GameObject Make(string name)
		{
			GameObject o = new GameObject(name);
			made.Add(o);
			return o;
		}

		void Listen()
		{
			Application.SetLogHandler((text, stack, type) => logged.Add(text));
		}

		public IEnumerator TestSliderPresetAndClampedSetter()
		{
			GameObject o = Make("Preset Slider");
			UISlider slider = o.AddComponent(typeof(UISlider)) as UISlider;
			CSliderPreset preset = o.AddComponent(typeof(CSliderPreset)) as CSliderPreset;
			preset.m_Value = 0.25F;
			yield return null;
			Check.Near(0.25F, slider.Value, 1e-6F, "the preset at start-up");
			preset.SetValue(1.7F);
			Check.Equal(1F, slider.Value, "1.7 clamps to 1");
			preset.SetValue(-0.2F);
			Check.Equal(0F, slider.Value, "-0.2 clamps to 0");
			Check.Equal(0.25F, preset.m_Value, "the preset is kept");
		}

		public void TestCounterShowsPrefixAndNumber()
		{
			GameObject o = Make("Counter");
			UISpriteText text = o.AddComponent(typeof(UISpriteText)) as UISpriteText;
			CCounterText counter = o.AddComponent(typeof(CCounterText)) as CCounterText;
			counter.Init("Moves ");
			Check.Equal(1, counter.Dirty, "dirty after set-up");
			counter.Show(0);
			Check.Equal("Moves 0", text.Text, "Show(0) after Init");
			counter.Show(-12);
			Check.Equal("Moves -12", text.Text, "a negative count");
			Check.Equal(-12, counter.Value, "the value kept");
		}

		public IEnumerator TestLightFadeCutsTo80ThenShrinks()
		{
			Light bright = Make("Flash").AddComponent(typeof(Light)) as Light;
			Light dim = Make("Dim").AddComponent(typeof(Light)) as Light;
			bright.range = 100F;
			dim.range = 3F;
			bright.gameObject.AddComponent(typeof(CLightFade));
			dim.gameObject.AddComponent(typeof(CLightFade));
			yield return null;
			Check.Equal(80F, bright.range, "cut to 80 in the first frame");
			Check.Equal(3F, dim.range, "range 3 is left alone");
			float before = bright.range;
			yield return null;
			Check.Near(before - Time.deltaTime, bright.range, 1e-4F, "one unit a second");
		}

		public IEnumerator TestRotationFollowsTheElapsedTime()
		{
			RotateOverTime spin = Make("Spinner").AddComponent(typeof(RotateOverTime)) as RotateOverTime;
			yield return null;
			yield return null;
			Vector3 expected = spin.rate * Time.time;
			Quaternion wanted = Quaternion.Euler(expected);
			Check.True(Quaternion.DotProduct(wanted, spin.transform.localRotation) > 0.9999F || Quaternion.DotProduct(wanted, spin.transform.localRotation) < -0.9999F,
				"the angles are rate x time");
		}

		public IEnumerator TestParticleTimeoutStopsTheEmitterOrDestroysTheObject()
		{
			GameObject bare = Make("Timeout Bare");
			CParticleTimeout bareTimeout = bare.AddComponent(typeof(CParticleTimeout)) as CParticleTimeout;
			GameObject emitting = Make("Timeout Emitter");
			ParticleEmitter emitter = emitting.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
			emitter.emit = true;
			emitting.AddComponent(typeof(CParticleTimeout));
			yield return null;
			Check.True(bare != null, "alive before the timeout");
			bareTimeout.lifetime = 0.01F;
			(emitting.GetComponent(typeof(CParticleTimeout)) as CParticleTimeout).lifetime = 0.01F;
			yield return null;
			yield return null;
			Check.True(bare == null, "destroyed without an emitter");
			Check.True(emitting != null && emitter != null, "kept with its emitter");
		}

		public IEnumerator TestFrameRateShowsNoNaNAfterAPause()
		{
			GameObject o = Make("Frame Rate");
			o.AddComponent(typeof(GUIText));
			CFrameRateDisplay display = o.AddComponent(typeof(CFrameRateDisplay)) as CFrameRateDisplay;
			display.m_Interval = 0.05F;
			yield return null;
			Time.timeScale = 0F;
			for (int i = 0; i < 5; ++i) yield return null;
			Check.True(!float.IsNaN(display.m_Accum), "the sum stays a number while paused");
			Time.timeScale = 1F;
			bool updated = false;
			for (int i = 0; i < 10; ++i)
			{
				yield return null;
				Check.True(!float.IsNaN(display.m_Accum), "the sum stays a number after the pause");
				updated |= display.m_Frames == 0;
			}
			Check.True(updated, "the text was updated after the pause");
		}

		public void TestShadowLayerSwapMovesOnlyTheTargetsLayer()
		{
			GameObject target = Make("Shadow Target");
			target.layer = 8;
			GameObject same = Make("Same Layer");
			same.layer = 8;
			same.transform.parent = target.transform;
			GameObject other = Make("Other Layer");
			other.layer = 9;
			other.transform.parent = target.transform;
			GameObject deep = Make("Deep");
			deep.layer = 8;
			deep.transform.parent = other.transform;
			CProjectedShadow.ReplaceLayer(target.transform, 31, 8);
			Check.Equal(31, target.layer, "the target moves");
			Check.Equal(31, same.layer, "a child on its layer moves");
			Check.Equal(9, other.layer, "a child on another layer stays");
			Check.Equal(31, deep.layer, "below it, the target's layer still moves");
			CProjectedShadow.ReplaceLayer(target.transform, 8, 31);
			Check.Equal(8, target.layer, "and back");
			Check.Equal(8, deep.layer, "and back, deep");
			Check.Equal(9, other.layer, "the other never moved");
		}

		public IEnumerator TestShadowProjectionWithoutRendererAndAfterADisable()
		{
			GameObject target = Make("Bare Target");
			target.layer = 8;
			target.transform.position = new Vector3(0F, 0F, 0F);
			GameObject caster = Make("Shadow");
			caster.transform.position = new Vector3(0F, 3F, 0F);
			CProjectedShadow shadow = caster.AddComponent(typeof(CProjectedShadow)) as CProjectedShadow;
			shadow.m_Target = target;
			yield return null;
			made.Add(shadow.m_ShadowCameraObject);
			Camera eye = shadow.m_ShadowCameraObject.camera;
			Check.Near(5.25F, eye.orthographicSize, 1e-5F, "5.0 x 1.05 without a renderer");
			Check.Near(3F - 5.25F, eye.nearClipPlane, 1e-4F, "a negative near plane when closer than the size");
			Check.Near(3F + 5.25F, eye.farClipPlane, 1e-4F, "far plane");
			foreach (Material m in new[] { shadow.GetDarkeningMaterial(), shadow.GetProjectorMaterial() })
			{
				Check.True(m.shader.isSupported, m.shader.name + " compiles for this device");
				Check.Equal(1, m.passCount, m.shader.name + " has its one pass");
			}
			RenderTexture first = shadow.m_ShadowTexture;
			Check.True(first != null && first.width == 256, "a 256 texture");
			shadow.enabled = false;
			Check.True(shadow.m_ShadowTexture == null, "the texture goes with the disable");
			shadow.enabled = true;
			yield return null;
			Check.True(shadow.m_ShadowTexture != null, "a new texture after the disable");
			Check.True(eye.targetTexture == shadow.m_ShadowTexture, "the camera draws into it");
		}

		// A drawn object of its own mesh (the test bundle carries no
		// primitive meshes): the box of a unit cube, or a 10 x 10 floor quad.
		GameObject MeshObject(string name, bool box, Material look)
		{
			GameObject o = Make(name);
			MeshFilter filter = o.AddComponent("MeshFilter") as MeshFilter;
			Renderer shown = o.AddComponent("MeshRenderer") as Renderer;
			Mesh mesh = new Mesh();
			made.Add(mesh);
			if (box)
			{
				Vector3[] corners = new Vector3[8];
				for (int i = 0; i < 8; ++i)
					corners[i] = new Vector3((i & 1) != 0 ? 0.5F : -0.5F, (i & 2) != 0 ? 0.5F : -0.5F, (i & 4) != 0 ? 0.5F : -0.5F);
				mesh.vertices = corners;
				mesh.triangles = new int[] { 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3 };
			}
			else
			{
				mesh.vertices = new Vector3[] { new Vector3(-5F, 0F, -5F), new Vector3(5F, 0F, -5F), new Vector3(5F, 0F, 5F), new Vector3(-5F, 0F, 5F) };
				mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
			}
			mesh.RecalculateBounds();
			filter.sharedMesh = mesh;
			shown.sharedMaterial = look;
			return o;
		}

		// Whether the ray from p towards the caster (the projector's axis,
		// parallel for an orthographic projector) passes through the box.
		static bool RayHitsBox(Vector3 p, Vector3 towards, Vector3 min, Vector3 max)
		{
			float near = 0F, far = float.MaxValue;
			float[] o = { p.x, p.y, p.z }, d = { towards.x, towards.y, towards.z };
			float[] lo = { min.x, min.y, min.z }, hi = { max.x, max.y, max.z };
			for (int axis = 0; axis < 3; ++axis)
			{
				if (Math.Abs(d[axis]) < 1e-9F)
				{
					if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
					continue;
				}
				float a = (lo[axis] - o[axis]) / d[axis], b = (hi[axis] - o[axis]) / d[axis];
				near = Math.Max(near, Math.Min(a, b));
				far = Math.Min(far, Math.Max(a, b));
			}
			return near <= far;
		}

		// A floor (0.8, 0.6, 0.4) at origin and, two above it on layer 8, the
		// black box that casts the shadow; their materials go at tear-down.
		GameObject ShadowFloorAndCaster(Vector3 origin)
		{
			Material floorLook = new Material("Shader \"Tests/Floor\" { SubShader { Pass { Cull Off Color (0.8, 0.6, 0.4, 1) } } }");
			Material black = new Material("Shader \"Tests/Black\" { SubShader { Pass { Cull Off Color (0, 0, 0, 1) } } }");
			made.Add(floorLook);
			made.Add(black);
			GameObject floor = MeshObject("Shadow Floor", false, floorLook);
			floor.transform.position = origin;
			GameObject target = MeshObject("Shadow Caster Box", true, black);
			target.layer = 8;
			target.transform.position = origin + new Vector3(0F, 2F, 0F);
			return target;
		}

		// The shadow as a camera of the scene sees it on a floor. Where the
		// ray from a floor point towards the caster (the orthographic
		// projector's axis) meets the target, the floor is multiplied by the
		// grey faded by the falloff texture's alpha a at the point's place in
		// the projector's image: g a + (1 - a); elsewhere by 1. The target is
		// black, so the darkening pass leaves exactly the grey in its
		// silhouette and white around it. The falloff's columns differ, so a
		// mirrored or misplaced image shows.
		public IEnumerator TestTheSoftShadowOnTheFloor()
		{
			Vector3 origin = new Vector3(-3000F, 0F, 0F);
			GameObject target = ShadowFloorAndCaster(origin);
			float[] alphas = { 1F, 0.4F, 0.8F, 1F };
			Texture2D falloff = new Texture2D(4, 4, TextureFormat.ARGB32, false);
			made.Add(falloff);
			for (int y = 0; y < 4; ++y)
				for (int x = 0; x < 4; ++x) falloff.SetPixel(x, y, new Color(1F, 1F, 1F, alphas[x]));
			falloff.filterMode = FilterMode.Point;
			falloff.wrapMode = TextureWrapMode.Clamp;
			falloff.Apply(false);
			GameObject caster = Make("Floor Shadow");
			Vector3 casterOffset = new Vector3(1F, 8F, -2F);
			caster.transform.position = target.transform.position + casterOffset;
			CProjectedShadow shadow = caster.AddComponent(typeof(CProjectedShadow)) as CProjectedShadow;
			shadow.m_Target = target;
			shadow.m_FalloffTexture = falloff;

			const int size = 128;
			GameObject viewer = Make("Floor Viewer");
			viewer.transform.position = origin + new Vector3(0F, 6F, 0F);
			viewer.transform.LookAt(origin, new Vector3(0F, 0F, 1F));
			Camera view = viewer.AddComponent(typeof(Camera)) as Camera;
			view.enabled = false;
			view.clearFlags = 2;
			view.backgroundColor = Color.black;
			view.cullingMask = 1;  // the floor and the projector, not the target
			RenderTexture picture = new RenderTexture(size, size, 16);
			made.Add(picture);
			view.targetTexture = picture;
			for (int frames = 0; frames < 3; ++frames) yield return null;
			made.Add(shadow.m_ShadowCameraObject);
			view.Render();
			RenderTexture.active = picture;
			Texture2D frame = new Texture2D(size, size, TextureFormat.RGB24, false);
			made.Add(frame);
			frame.ReadPixels(new Rect(0, 0, size, size), 0, 0);
			RenderTexture.active = null;

			Bounds box = target.renderer.bounds;
			Vector3 min = box.center - box.extent, max = box.center + box.extent;
			// The projector's half size and its frame.
			float half = box.extent.length * 1.05F;
			Transform projector = shadow.m_ShadowCameraObject.transform;
			Color floorColour = new Color(0.8F, 0.6F, 0.4F, 1F);
			float grey = shadow.m_ShadowGrey;
			// Probes over the floor, away from the silhouette's edge by more
			// than the view's and the shadow texture's texels, and away from
			// the falloff's column borders.
			int inside = 0, outside = 0;
			bool[] columnSeen = new bool[4];
			const float margin = 0.12F;
			for (float z = -2.5F; z <= 2.5F; z += 0.125F)
				for (float x = -2.5F; x <= 2.5F; x += 0.125F)
				{
					Vector3 p = origin + new Vector3(x, 0F, z);
					bool dark = RayHitsBox(p, casterOffset, min, max);
					bool clear = true;
					foreach (Vector3 nudge in new[] { new Vector3(margin, 0F, 0F), new Vector3(-margin, 0F, 0F), new Vector3(0F, 0F, margin), new Vector3(0F, 0F, -margin) })
						clear &= RayHitsBox(p + nudge, casterOffset, min, max) == dark;
					float u = 0.5F + 0.5F * projector.InverseTransformPoint(p).x / half;
					float column = Math.Max(0F, Math.Min(3.999F, u * 4F));
					if (!clear || Math.Abs(column - (float)Math.Round(column)) < 0.1F) continue;
					float a = alphas[(int)column];
					Vector3 screen = view.WorldToScreenPoint(p);
					int px = (int)screen.x, py = (int)screen.y;
					Check.True(px >= 0 && px < size && py >= 0 && py < size, "probe " + x + ", " + z + " is in the picture");
					float factor = dark ? grey * a + (1F - a) : 1F;
					Color32 expected = new Color32(ToByte(floorColour.r * factor), ToByte(floorColour.g * factor), ToByte(floorColour.b * factor), 255);
					Color32 got = Bytes(frame.GetPixel(px, py));
					// 8-bit steps of the grey, the falloff and the product: 4 levels.
					bool near = Math.Abs(expected.r - got.r) <= 4 && Math.Abs(expected.g - got.g) <= 4 && Math.Abs(expected.b - got.b) <= 4;
					Check.True(near, (dark ? "in the shadow" : "outside the shadow") + " at " + x + ", " + z + " (u " + u + "): expected " + expected + " but was " + got);
					if (dark)
					{
						++inside;
						columnSeen[(int)column] = true;
					}
					else ++outside;
				}
			Check.True(inside >= 20, "enough probes in the shadow: " + inside);
			Check.True(outside >= 200, "enough probes outside it: " + outside);
			Check.True(columnSeen[1] && columnSeen[2], "the shadow crosses the falloff's two middle columns");

			// A camera drawing to the screen sees the shadow even in the frame
			// a disable and enable remade the texture: the shadow camera, which
			// draws into a texture, renders before the on-screen cameras.
			view.targetTexture = null;
			view.enabled = true;
			shadow.enabled = false;
			shadow.enabled = true;
			yield return new WaitForEndOfFrame();
			int w = (int)view.pixelWidth, h = (int)view.pixelHeight;
			Texture2D screenFrame = new Texture2D(w, h, TextureFormat.RGB24, false);
			made.Add(screenFrame);
			screenFrame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			view.enabled = false;
			Vector3 under = origin + new Vector3(-0.375F, 0F, 0.375F);
			Check.True(RayHitsBox(under, casterOffset, min, max), "the probe lies in the silhouette");
			float probeU = 0.5F + 0.5F * projector.InverseTransformPoint(under).x / half;
			float shadeAt = grey * alphas[(int)Math.Max(0F, Math.Min(3.999F, probeU * 4F))] + 1F - alphas[(int)Math.Max(0F, Math.Min(3.999F, probeU * 4F))];
			Vector3 at = view.WorldToScreenPoint(under);
			Color32 seen = Bytes(screenFrame.GetPixel((int)at.x, (int)at.y));
			Color32 wanted = new Color32(ToByte(floorColour.r * shadeAt), ToByte(floorColour.g * shadeAt), ToByte(floorColour.b * shadeAt), 255);
			Check.True(Math.Abs(seen.r - wanted.r) <= 4 && Math.Abs(seen.g - wanted.g) <= 4 && Math.Abs(seen.b - wanted.b) <= 4,
				"on the screen in the frame of the new texture: expected " + wanted + " but was " + seen);
		}

		// A camera drawing into a texture of its own, registered before the
		// shadow camera, renders before it: in the frame the shadow texture is
		// made (and again after a disable remakes it) that texture holds no
		// picture yet, and the projector samples its property's default
		// (white) in its place: the floor shows no shadow that frame, never
		// black, and the shadow from the next frame on.
		public IEnumerator TestAViewerBeforeTheShadowCameraSeesNoShadowUntilTheFirstRender()
		{
			Vector3 origin = new Vector3(-3000F, 0F, 20F);
			GameObject target = ShadowFloorAndCaster(origin);
			const int size = 64;
			GameObject viewer = Make("Early Viewer");
			viewer.transform.position = origin + new Vector3(0F, 6F, 0F);
			viewer.transform.LookAt(origin, new Vector3(0F, 0F, 1F));
			Camera view = viewer.AddComponent(typeof(Camera)) as Camera;
			view.clearFlags = 2;
			view.backgroundColor = Color.black;
			view.cullingMask = 1;
			RenderTexture picture = new RenderTexture(size, size, 16);
			made.Add(picture);
			view.targetTexture = picture;
			yield return null;
			GameObject caster = Make("Late Shadow");
			Vector3 casterOffset = new Vector3(0.5F, 8F, 0.5F);
			caster.transform.position = target.transform.position + casterOffset;
			CProjectedShadow shadow = caster.AddComponent(typeof(CProjectedShadow)) as CProjectedShadow;
			shadow.m_Target = target;
			// The floor under the target's centre, along the projector's axis.
			Vector3 under = target.transform.position - casterOffset * (2F / 8F);
			Color32 lit = new Color32(ToByte(0.8F), ToByte(0.6F), ToByte(0.4F), 255);
			Color32 shaded = new Color32(ToByte(0.8F * shadow.m_ShadowGrey), ToByte(0.6F * shadow.m_ShadowGrey), ToByte(0.4F * shadow.m_ShadowGrey), 255);
			for (int frame = 0; frame < 5; ++frame)
			{
				if (frame == 2)
				{
					shadow.enabled = false;
					shadow.enabled = true;
				}
				yield return new WaitForEndOfFrame();
				RenderTexture.active = picture;
				Texture2D read = new Texture2D(size, size, TextureFormat.RGB24, false);
				made.Add(read);
				read.ReadPixels(new Rect(0, 0, size, size), 0, 0);
				RenderTexture.active = null;
				Vector3 at = view.WorldToScreenPoint(under);
				Color32 got = Bytes(read.GetPixel((int)at.x, (int)at.y));
				bool fresh = frame == 0 || frame == 2;
				Color32 wanted = fresh ? lit : shaded;
				Check.True(Math.Abs(got.r - wanted.r) <= 4 && Math.Abs(got.g - wanted.g) <= 4 && Math.Abs(got.b - wanted.b) <= 4,
					"frame " + frame + (fresh ? " (a new texture)" : "") + ": expected " + wanted + " but was " + got);
				yield return null;
			}
		}

		static byte ToByte(float v)
		{
			return (byte)Math.Round(255.0 * Math.Max(0.0, Math.Min(1.0, v)));
		}

		static Color32 Bytes(Color c)
		{
			return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), 255);
		}

		public IEnumerator TestCameraOptionsStates()
		{
			GameObject o = Make("Camera Options");
			CameraDeviceBehaviour device = o.AddComponent(typeof(CameraDeviceBehaviour)) as CameraDeviceBehaviour;
			CCameraOptionsMenu menu = o.AddComponent(typeof(CCameraOptionsMenu)) as CCameraOptionsMenu;
			yield return null;
			menu.enabled = false;  // the steps below drive it alone
			Check.Equal(new Rect(0, Screen.height - Screen.height / 5, Screen.width, Screen.height / 5), menu.m_Bar, "the bar");
			menu.PointerStep(true);
			Check.Equal(1, menu.m_MenuState, "a tap opens the row");
			menu.PressTorch();
			Check.Equal(true, menu.m_TorchOn, "the torch is on");
			menu.PointerStep(true);
			Check.Equal(0, menu.m_MenuState, "the button's own tap does not reopen the menu");
			menu.PointerStep(true);
			Check.Equal(1, menu.m_MenuState, "the next tap does");
			menu.PressMode();
			menu.PointerStep(true);
			menu.PointerStep(true);
			Check.Equal(2, menu.m_MenuState, "a tap over the list keeps it");
			menu.ChooseMode(menu.m_FocusMode);
			Check.Equal(2, menu.m_MenuState, "the current mode keeps the list open");
			menu.ChooseMode((int)CameraDeviceBehaviour.FocusMode.Macro);
			Check.Equal(0, menu.m_MenuState, "another mode closes it");
			Check.Equal(4, menu.m_FocusMode, "and is kept");
			// Drawn as the engine draws it: the row, then the list, without a tap.
			Listen();
			menu.enabled = true;
			menu.m_MenuState = 1;
			yield return null;
			yield return null;
			Check.Equal(1, menu.m_MenuState, "the row stays without a tap");
			menu.m_MenuState = 2;
			yield return null;
			yield return null;
			Check.Equal(2, menu.m_MenuState, "the list stays without a choice");
			Check.Equal(0, logged.FindAll(line => line.IndexOf("Exception") >= 0).Count, "drawn without an exception");
			menu.enabled = false;
			// The kit answers: the calls reach it.
			Check.True(device.SetFlashTorchMode(false), "the torch reaches the kit");
			Check.True(device.StartAutoFocus(), "auto-focus reaches the kit");
			Check.True(device.SetFocusMode(CameraDeviceBehaviour.FocusMode.Infinity), "the focus mode reaches the kit");
		}

		public void TestTwoSpawnerKeysSpawnTwoClonesInKeyOrder()
		{
			GameObject spawner = Make("Spawner");
			spawner.transform.position = new Vector3(10F, 0F, 0F);
			CKeyboardSpawner spawn = spawner.AddComponent(typeof(CKeyboardSpawner)) as CKeyboardSpawner;
			GameObject[] prefabs = { Make("Prefab A"), Make("Prefab B"), Make("Prefab C"), Make("Prefab D") };
			spawn.m_Prefab1 = prefabs[0].transform;
			spawn.m_Prefab2 = prefabs[1].transform;
			spawn.m_Prefab3 = prefabs[2].transform;
			spawn.m_Prefab4 = prefabs[3].transform;
			Transform[] clones = spawn.Spawn(new[] { false, true, false, true });
			foreach (Transform clone in clones) made.Add(clone.gameObject);
			Check.Equal(2, clones.Length, "one clone a held key");
			Check.True(clones[0].name.StartsWith("Prefab B") && clones[1].name.StartsWith("Prefab D"), "in key order");
			foreach (Transform clone in clones)
				Check.True(Vector3.DistanceBetween(clone.position, spawner.transform.position) <= 5.0001F, "within the scatter radius");
			spawn.m_Prefab1 = prefabs[0];
			Check.Throws<InvalidCastException>(() => spawn.Spawn(new[] { true, false, false, false }), "a prefab that is no transform");
			// The object cloned before the cast failed goes with the rest.
			foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
				if (o != prefabs[0] && o.name.StartsWith("Prefab A")) made.Add(o);
		}

		public IEnumerator TestLabelTakesItsClassNameAndTintIsHalfTransparent()
		{
			GameObject o = Make("Anything");
			o.AddComponent(typeof(CLabel));
			yield return null;
			Check.Equal("CLabel", o.name, "named after its class");

			GameObject tinted = Make("Tinted");
			Renderer shown = tinted.AddComponent("MeshRenderer") as Renderer;
			Material look = new Material(CProjectedShadow.s_DarkenShader);
			made.Add(look);
			shown.sharedMaterial = look;
			CColorTint tint = tinted.AddComponent(typeof(CColorTint)) as CColorTint;
			tint.SetColor(new Color(0.2F, 0.4F, 0.6F, 1F));
			Check.Equal(new Color(0.2F, 0.4F, 0.6F, 0.5F), tint.m_Color, "alpha forced to 0.5");
			Check.Equal(new Color(0.2F, 0.4F, 0.6F, 0.5F), shown.material.GetColor("_Color"), "written to the material");
			made.Add(shown.material);

			CVectorReadout readout = Make("Readout").AddComponent(typeof(CVectorReadout)) as CVectorReadout;
			readout.m_Second = new Vector3(1F, 2F, 3F);
			readout.m_Scale = 4F;
			readout.ResetValues();
			Check.Equal(Vector3.zero, readout.m_Second, "vectors zero");
			Check.Equal(1.0F, readout.m_Scale, "first float 1.0");
			Check.Equal(0.9F, readout.m_Damping, "second float 0.9");
		}

		static int BigEndian(byte[] b, int at)
		{
			return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
		}

		public IEnumerator TestTwoShotRequestsMakeOnePngAndAFailureLogsOnce()
		{
			string folder = Application.persistentDataPath + "/hires-test";
			if (Directory.Exists(folder)) Directory.Delete(folder, true);
			Directory.CreateDirectory(folder);
			GameObject o = Make("Hi-Res Camera");
			o.AddComponent(typeof(Camera));
			CHiResScreenshot shot = o.AddComponent(typeof(CHiResScreenshot)) as CHiResScreenshot;
			shot.m_Folder = folder;
			shot.RequestShot();
			shot.RequestShot();
			yield return null;
			yield return null;
			string[] files = Directory.GetFiles(folder, "*.png");
			Check.Equal(1, files.Length, "one file for two requests");
			byte[] png = File.ReadAllBytes(files[0]);
			Check.Equal(2550, BigEndian(png, 16), "width");
			Check.Equal(3300, BigEndian(png, 20), "height");
			Directory.Delete(folder, true);

			Listen();
			shot.m_Folder = folder + "/missing/deeper";
			shot.RequestShot();
			for (int i = 0; i < 3; ++i) yield return null;
			int failures = logged.FindAll(line => line.IndexOf("could not be written") >= 0).Count;
			Check.Equal(1, failures, "an unwritable folder logs once");
			Check.Equal(false, shot.requested, "the request is cleared");
		}
	}
}
