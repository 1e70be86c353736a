using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class GraphicsTests : IDisposable
	{
		const string InvertShader =
			"Shader \"Tests/Invert\" { Properties { _MainTex (\"\", 2D) = \"\" {} } SubShader { Pass {" +
			" ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture } } } }";
		const string FlatShader = "Shader \"Tests/GraphicsFlat\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
		const string GrabShader = "Shader \"Tests/GrabOnly\" { SubShader { GrabPass { } } }";
		static readonly Color Background = new Color(0.2F, 0.4F, 0.6F, 1F);

		readonly List<string> errors = new List<string>();
		readonly List<Object> made = new List<Object>();

		public GraphicsTests()
		{
			Application.SetLogHandler(OnLog);
		}

		void OnLog(string message, string stackTrace, LogType type)
		{
			if (type == LogType.Error) errors.Add(message);
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			for (int i = made.Count - 1; i >= 0; --i)
				if (made[i] != null) Object.DestroyImmediate(made[i]);
		}

		Material MaterialOf(string text)
		{
			Material material = new Material(text);
			made.Add(material.shader);
			made.Add(material);
			return material;
		}

		int Count(string message)
		{
			int n = 0;
			foreach (string error in errors)
				if (error == message) n++;
			return n;
		}

		static Mesh Triangle()
		{
			Mesh mesh = new Mesh();
			mesh.vertices = new Vector3[] { new Vector3(0, 0, 5), new Vector3(1, 0, 5), new Vector3(0, 1, 5) };
			mesh.triangles = new int[] { 0, 1, 2 };
			return mesh;
		}

		public void TestDrawingAMeshWithoutAUsablePassLogsAndDrawsNothing()
		{
			const string message = "DrawMesh requires material.SetPass before!";
			Mesh mesh = Triangle();
			made.Add(mesh);
			// The shader of the last pass is gone: as if no pass had ever been set.
			Material gone = new Material(FlatShader);
			Check.True(gone.SetPass(0), "the pass of the material about to lose its shader");
			Object.DestroyImmediate(gone.shader);
			Object.DestroyImmediate(gone);
			Graphics.DrawMeshImmediate(mesh, Matrix4x4.identity);
			Check.Equal(1, Count(message), "after the shader of the last pass was destroyed");

			// A pass that sets up nothing to draw with fails; drawing after it
			// would have no channels to draw with.
			Material grab = MaterialOf(GrabShader);
			errors.Clear();
			Check.True(!grab.SetPass(0), "a grab pass has nothing to draw with");
			Graphics.DrawMeshImmediate(mesh, Matrix4x4.identity, 0);
			Check.Equal(1, Count(message), "after a failed pass");

			Material flat = MaterialOf(FlatShader);
			errors.Clear();
			Check.True(flat.SetPass(0), "a usable pass");
			Graphics.DrawMeshImmediate(mesh, Matrix4x4.identity);
			// A refused pass number keeps the last usable pass.
			Check.True(!flat.SetPass(1), "pass 1 does not exist");
			errors.Clear();
			Graphics.DrawMeshImmediate(mesh, Matrix4x4.identity, 0);
			Check.Equal(0, errors.Count, "drawing after a usable pass: " + String.Join("; ", errors.ToArray()));
			Check.Throws<NullReferenceException>(() => Graphics.DrawMeshImmediate(null, Matrix4x4.identity),
				"a null mesh after a usable pass");
		}

		public void TestBlitsWithoutAMaterialOrOffsetsAreRefused()
		{
			Graphics.Blit(null, null, null);
			Graphics.Blit(null, null, null, 0);
			Check.Equal(2, Count("Graphics.Blit: material is null"), "Blit with a null material");
			Graphics.BlitMultiTap(null, null, null, new Vector2[] { new Vector2(1, 0) });
			Check.Equal(1, Count("Graphics.BlitMultiTap: material is null"), "BlitMultiTap with a null material");
			Material invert = MaterialOf(InvertShader);
			Check.Throws<ArgumentException>(() => Graphics.BlitMultiTap(null, null, invert, new Vector2[0]),
				"BlitMultiTap without offsets");
			Check.Throws<ArgumentException>(() => Graphics.BlitMultiTap(null, null, invert, null),
				"BlitMultiTap with a null offsets array");
		}

		Camera MakeCamera(string name, int clearFlags)
		{
			GameObject owner = new GameObject(name);
			made.Add(owner);
			Camera camera = owner.AddComponent(typeof(Camera)) as Camera;
			camera.clearFlags = clearFlags;
			camera.backgroundColor = Background;
			return camera;
		}

		static void NearColour(float r, float g, float b, Color seen, string what)
		{
			// The player's screen may hold as few as 5 bits a channel.
			const float step = 1.1F / 31F;
			Check.Near(r, seen.r, step, what + " (red)");
			Check.Near(g, seen.g, step, what + " (green)");
			Check.Near(b, seen.b, step, what + " (blue)");
		}

		public IEnumerator TestAScriptWithOnRenderImageFiltersItsCamerasImage()
		{
			Camera camera = MakeCamera("inverting camera", 2);
			ImageFilterProbe probe = camera.gameObject.AddComponent(typeof(ImageFilterProbe)) as ImageFilterProbe;
			probe.material = MaterialOf(InvertShader);
			for (int i = 0; i < 10 && probe.renders < 2; ++i) yield return null;
			Check.True(probe.renders >= 2, "OnRenderImage runs every frame: " + probe.renders);
			Check.True(probe.sawSource && probe.destinationWasScreen, "the scene's texture into the screen");
			NearColour(1 - Background.r, 1 - Background.g, 1 - Background.b, probe.screenPixel, "the inverted background");
			// Disabled, it leaves the chain.
			probe.enabled = false;
			int renders = probe.renders;
			yield return null;
			yield return null;
			Check.Equal(renders, probe.renders, "a disabled filter is not called");
		}

		public IEnumerator TestAFilterThatDisablesTheLastFilterWhileRunningStillReachesTheScreen()
		{
			Camera camera = MakeCamera("two filter camera", 2);
			Material invert = MaterialOf(InvertShader);
			ImageFilterProbe first = camera.gameObject.AddComponent(typeof(ImageFilterProbe)) as ImageFilterProbe;
			ImageFilterProbe last = camera.gameObject.AddComponent(typeof(ImageFilterProbe)) as ImageFilterProbe;
			first.material = invert;
			last.material = invert;
			// Drawn over everything after the filtering camera, without clearing.
			Camera reader = MakeCamera("reading camera", 4);
			ScreenReadProbe read = reader.gameObject.AddComponent(typeof(ScreenReadProbe)) as ScreenReadProbe;
			for (int i = 0; i < 10 && read.reads < 1; ++i) yield return null;
			Check.True(first.renders >= 1 && last.renders >= 1, "both filters ran");
			NearColour(Background.r, Background.g, Background.b, read.screenPixel, "inverted twice");
			Check.True(!first.destinationWasScreen && last.destinationWasScreen, "the last filter writes the screen");

			first.disableWhileRendering = last;
			int lastRenders = last.renders;
			int reads = read.reads;
			// The very frame in which the last filter left the chain.
			for (int i = 0; i < 10 && read.reads < reads + 1; ++i) yield return null;
			Check.Equal(lastRenders, last.renders, "the filter disabled during the chain did not run");
			Check.True(!last.enabled, "it stays disabled");
			NearColour(1 - Background.r, 1 - Background.g, 1 - Background.b, read.screenPixel,
				"the first filter's image reached the screen");
			Check.Equal(0, errors.Count, "no errors: " + String.Join("; ", errors.ToArray()));
		}
	}
}
