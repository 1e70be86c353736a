using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// Frames read back while something moves: where it must be drawn comes
	// from its own motion's equations (a quarter circle, a geometric
	// approach, a clip's Hermite keys) at the time the frame counter gives,
	// projected through the main camera; what colour it shows comes from
	// the fixture's light, as in FrameTests. A point is only asked about
	// well inside or well outside the predicted outline (a few pixels), so
	// the rasterizer's edge rule and a frame's doubt about when a motion
	// started do not decide a check.
	//
	// The game's flow leaves the main camera clearing only depth (a
	// backdrop camera clears behind it in a game scene; this one has none),
	// so the checks make it clear to black while they look and put it back.
	public static class MotionFrames
	{
		// The board is built and the controller has found its camera.
		public static bool Ready
		{
			get { return Board.Ready && CModeController.s_MainCamera != null; }
		}

		// The fixture's camera, which the board's presses cast through too.
		public static Camera Eye()
		{
			GameObject o = GameObject.Find(CGameLiterals.CameraName);
			Check.True(o != null && o.camera != null, "the fixture's camera");
			Check.Same(o.camera, CModeController.s_MainCamera, "the controller's main camera is the fixture's");
			return o.camera;
		}

		public class Clearing
		{
			readonly Camera camera;
			readonly int flags;
			readonly Color background;

			public Clearing(Camera camera)
			{
				this.camera = camera;
				flags = camera.clearFlags;
				background = camera.backgroundColor;
				camera.clearFlags = 2;
				camera.backgroundColor = Color.black;
			}

			public void Restore()
			{
				if (camera == null) return;
				camera.clearFlags = flags;
				camera.backgroundColor = background;
			}
		}

		// The fixture's sun: white, intensity 0.5, shining along +z onto a
		// doubled diffuse surface.
		public static Color Lit(Color c, Vector3 normal)
		{
			float light = Math.Max(0F, -normal.z);
			return new Color(Math.Min(1F, c.r * light), Math.Min(1F, c.g * light), Math.Min(1F, c.b * light), 1F);
		}

		public static Texture2D Read(Camera camera, List<Object> made)
		{
			int w = (int)camera.pixelWidth, h = (int)camera.pixelHeight;
			Texture2D frame = new Texture2D(w, h, TextureFormat.RGB24, false);
			made.Add(frame);
			frame.ReadPixels(new Rect(0, 0, w, h), 0, 0);
			return frame;
		}

		static int Byte(float v)
		{
			return (int)Math.Round(255.0 * Math.Max(0.0, Math.Min(1.0, v)));
		}

		public static bool Near(Color expected, Color actual, int tolerance)
		{
			return Math.Abs(Byte(expected.r) - Byte(actual.r)) <= tolerance && Math.Abs(Byte(expected.g) - Byte(actual.g)) <= tolerance &&
				Math.Abs(Byte(expected.b) - Byte(actual.b)) <= tolerance;
		}

		public static string Text(Color c)
		{
			return "(" + Byte(c.r) + ", " + Byte(c.g) + ", " + Byte(c.b) + ")";
		}

		// The pixel under a world point, or false when it is off the screen.
		public static bool PixelAt(Texture2D frame, Camera camera, Vector3 world, out Color pixel, out Vector3 screen)
		{
			screen = camera.WorldToScreenPoint(world);
			pixel = Color.black;
			int x = (int)Math.Floor(screen.x), y = (int)Math.Floor(screen.y);
			if (screen.z <= 0F || x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
			pixel = frame.GetPixel(x, y);
			return true;
		}

		// Points of a flat square (centre, two unit axes in its plane):
		// a grid across the square within `inside` of the centre on each
		// axis, or three points along each side at `outside`.
		public static List<Vector3> Grid(Vector3 centre, Vector3 a, Vector3 b, float inside, int n)
		{
			List<Vector3> points = new List<Vector3>();
			for (int i = 0; i < n; i++)
				for (int j = 0; j < n; j++)
				{
					float u = -inside + 2F * inside * i / (n - 1), v = -inside + 2F * inside * j / (n - 1);
					points.Add(centre + a * u + b * v);
				}
			return points;
		}

		public static List<Vector3> Sides(Vector3 centre, Vector3 a, Vector3 b, float outsideA, float outsideB, float along)
		{
			List<Vector3> points = new List<Vector3>();
			foreach (float s in new float[] { -1F, 1F })
				foreach (float t in new float[] { -along, 0F, along })
				{
					if (outsideA > 0F) points.Add(centre + a * (s * outsideA) + b * t);
					if (outsideB > 0F) points.Add(centre + b * (s * outsideB) + a * t);
				}
			return points;
		}

		// Every point must show the colour (inside) or none may (outside).
		public static void Shows(Texture2D frame, Camera camera, List<Vector3> points, Color colour, int tolerance, bool shown, string what)
		{
			foreach (Vector3 p in points)
			{
				Color pixel;
				Vector3 screen;
				Check.True(PixelAt(frame, camera, p, out pixel, out screen), what + ": a point off the screen at " + screen);
				bool near = Near(colour, pixel, tolerance);
				Check.True(near == shown, what + ": pixel " + (int)screen.x + ", " + (int)screen.y + " is " + Text(pixel) +
					(shown ? ", not " : ", which is ") + Text(colour));
			}
		}


		// The score and text popups draw over everything: they are switched
		// off for the frames that look at what lies beneath them.
		public static List<Renderer> HidePopups()
		{
			List<Renderer> hidden = new List<Renderer>();
			foreach (Object o in Object.FindObjectsOfType(typeof(CPopupText)))
			{
				Renderer r = (o as CPopupText).renderer;
				if (r != null && r.enabled)
				{
					r.enabled = false;
					hidden.Add(r);
				}
			}
			return hidden;
		}

		public static void Show(List<Renderer> hidden)
		{
			foreach (Renderer r in hidden)
				if (r != null) r.enabled = true;
		}
	}

	// A swap across an edge of the cube: the cube is turned so that the
	// camera sees both faces (30 degrees off the edge's bisector, so the
	// arc does not lie edge-on either); each lifted model then travels a
	// quarter circle about the line 0.5 below its tile's centre, radius lift
	// + 0.5, at the edge speed, tangent to the circle.
	public class SwapArcMotionTests : IDisposable
	{
		const float Tilt = 30F;
		const float SlowEdge = 1F;

		readonly List<Object> made = new List<Object>();
		Quaternion rotation = Quaternion.identity;
		MotionFrames.Clearing clearing;

		public void Dispose()
		{
			if (clearing != null) clearing.Restore();
			CCubeManager cube = Board.Cube;
			cube.transform.rotation = rotation;
			cube.m_EdgeSpeed = 5F;
			CGameManager.s_Playing = false;
			foreach (Object o in made) Object.Destroy(o);
		}

		// The model's centre, outward normal and direction of travel after
		// `progress` of the quarter turn from `from` onto `to`.
		static Vector3 OnArc(CCubeTile from, CCubeTile to, float lift, float progress, out Vector3 normal, out Vector3 travel)
		{
			Vector3 n0 = -from.transform.forwardAxis, n1 = -to.transform.forwardAxis;
			double angle = progress * Math.PI / 2.0;
			float c = (float)Math.Cos(angle), s = (float)Math.Sin(angle);
			normal = n0 * c + n1 * s;
			travel = n1 * c - n0 * s;
			Vector3 centre = from.transform.position - n0 * 0.5F;
			return centre + normal * (lift + 0.5F);
		}

		// Turns the cube so that the bisector of the two faces' normals
		// points 30 degrees to the side of the camera and the step from u's
		// face to t's points up the screen.
		static Quaternion Facing(CCubeManager cube, CCubeTile t, CCubeTile u)
		{
			Vector3 nt = cube.transform.InverseTransformDirection(-t.transform.forwardAxis);
			Vector3 nu = cube.transform.InverseTransformDirection(-u.transform.forwardAxis);
			Vector3 bisector = Vector3.UnitVector(nt + nu), across = Vector3.UnitVector(nt - nu);
			double tilt = Tilt * Math.PI / 180.0;
			Vector3 towards = new Vector3((float)Math.Sin(tilt), 0F, -(float)Math.Cos(tilt));
			Quaternion first = Quaternion.FromToRotation(bisector, towards);
			Quaternion second = Quaternion.FromToRotation(first * across, Vector3.axisY);
			return second * first;
		}

		// Two colours for t and u whose swap makes no line, so the turn
		// swaps back and leaves the board as dealt.
		static bool PlantPair(CCubeTile t, CCubeTile u)
		{
			for (int a = 0; a < 6; a++)
				for (int b = 0; b < 6; b++)
				{
					if (a == b) continue;
					t.SetColour(a); u.SetColour(b);
					bool before = CCubeManager.HasMatch(t) || CCubeManager.HasMatch(u);
					t.SetColour(b); u.SetColour(a);
					bool after = CCubeManager.HasMatch(t) || CCubeManager.HasMatch(u);
					t.SetColour(a); u.SetColour(b);
					if (!before && !after) return true;
				}
			return false;
		}

		void ModelIsOnItsArc(Texture2D frame, Camera camera, CCubeTile from, CCubeTile to, int colour, float lift, float progress, string what)
		{
			Vector3 normal, travel;
			Vector3 centre = OnArc(from, to, lift, progress, out normal, out travel);
			Vector3 edge = Vector3.UnitVector(Vector3.CrossProduct(normal, travel));
			Color ink = MotionFrames.Lit(CColorManager.Instance.HighlightMaterials[colour].GetColor("_Color"), normal);
			// The model is a tile quad (half size 0.4) that the selection
			// pulse left between 0.9 and 1.1: inside 0.25 it shows its lit
			// highlight, outside 0.55 it does not. The tolerance holds the
			// rasterizer's 3 and the light's change over the doubt about the
			// start (up to 1.5 frames, 2.25 degrees: up to 9).
			MotionFrames.Shows(frame, camera, MotionFrames.Grid(centre, edge, travel, 0.25F, 3), ink, 12, true,
				what + " at " + progress.ToString("0.00") + " of its arc");
			MotionFrames.Shows(frame, camera, MotionFrames.Sides(centre, edge, travel, 0.55F, 0.55F, 0.2F), ink, 12, false,
				what + " beside its place at " + progress.ToString("0.00") + " of its arc");
		}

		public IEnumerator TestTheSwapCrossesTheEdgeOnItsArc()
		{
			while (!MotionFrames.Ready) yield return null;
			clearing = new MotionFrames.Clearing(MotionFrames.Eye());
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			CCubeTile t = Board.Tile(0, 3, 1), u = null;
			for (int d = 0; d < 4; d++)
				if (t.m_Neighbours[d] != null && t.m_Neighbours[d].m_FaceName != t.m_FaceName) u = t.m_Neighbours[d];
			Check.True(u != null, "tile (3, 1) of face 0 has a neighbour across the edge");
			Check.True(PlantPair(t, u), "two colours whose swap matches nothing");
			int colourT = t.m_Colour, colourU = u.m_Colour;
			rotation = cube.transform.rotation;
			cube.transform.rotation = Facing(cube, t, u);
			cube.m_EdgeSpeed = SlowEdge;
			Camera camera = MotionFrames.Eye();
			// One frame for the faces' visibility and the colliders to follow the turned cube.
			CGameManager.s_Playing = true;
			yield return null;
			Check.True(t.renderer.enabled && u.renderer.enabled, "both faces are drawn on the turned cube");
			Turns.Press(t);
			Turns.Press(u);
			Check.Equal(3, cube.m_InputMode, "the two taps started a turn");
			for (int frames = 0; frames < 120 && t.m_AnimState != 5; frames++) yield return null;
			Check.Equal(5, t.m_AnimState, "the first tile moves");
			Check.Equal(5, u.m_AnimState, "the second tile moves");
			// The move began in this frame or the last: after n more frames
			// it has run n or n + 1 steps of the edge speed.
			int start = Time.frameCount;
			foreach (int n in new int[] { 15, 45 })
			{
				while (Time.frameCount < start + n) yield return null;
				yield return new WaitForEndOfFrame();
				Texture2D frame = MotionFrames.Read(camera, made);
				float progress = (Time.frameCount - start + 0.5F) * SlowEdge * Time.deltaTime;
				ModelIsOnItsArc(frame, camera, t, u, colourT, cube.m_FirstLift, progress, "the first tile's model");
				ModelIsOnItsArc(frame, camera, u, t, colourU, cube.m_SecondLift, progress, "the second tile's model");
			}
			// No match: the swap goes back at the usual speed and the colours return.
			cube.m_EdgeSpeed = 5F;
			for (int frames = 0; frames < 300 && cube.m_InputMode == 3; frames++) yield return null;
			Check.Equal(1, cube.m_InputMode, "the turn ended");
			Check.Equal(colourT + " " + colourU, t.m_Colour + " " + u.m_Colour, "the swap back restored both colours");
			cube.transform.rotation = rotation;
			yield return cube.RunCoroutine(Turns.Settle());
		}
	}

	// Matched tiles popping: each tile's fresh model rises towards the
	// viewer by p of the pop distance, p closing (1 - p) x rate x dt a frame;
	// once p reaches 0.95 its scale grows from 1 towards the pop scale the
	// same way at the scale rate; after the hold the model bursts into its
	// colour's effect where it stood.
	public class PopMotionTests : IDisposable
	{
		const float PopScale = 1.5F;
		const float ScaleRate = 4F;
		const float Hold = 1F;

		readonly List<Object> made = new List<Object>();
		MotionFrames.Clearing clearing;

		public void Dispose()
		{
			if (clearing != null) clearing.Restore();
			CGameManager.s_Playing = false;
			CEffectManager.Instance.Load();
			foreach (CCubeTile t in Board.All)
			{
				t.m_PopHoldTime = 0F;
				t.m_PopScale = 1.1F;
				t.m_PopScaleRate = 1F;
			}
			foreach (Object o in made) Object.Destroy(o);
		}

		// Column 1 of face 0, rows 0 to 2, becomes colour c when its tile
		// (1, 1) is swapped with (1, 2); nothing else matches before or after.
		static bool Plant(out int colour)
		{
			CCubeTile[] line = { Board.Tile(0, 0, 1), Board.Tile(0, 1, 1), Board.Tile(0, 2, 1) };
			CCubeTile a = Board.Tile(0, 1, 1), b = Board.Tile(0, 1, 2);
			for (colour = 0; colour < 6; colour++)
				for (int other = 0; other < 6; other++)
				{
					if (other == colour) continue;
					Board.DealClean(colour, line[0], line[2], b);
					a.SetColour(other);
					bool clean = true;
					foreach (CCubeTile t in Board.All) clean = clean && !CCubeManager.HasMatch(t);
					a.SetColour(colour);
					b.SetColour(other);
					bool only = true;
					foreach (CCubeTile t in Board.All)
						only = only && CCubeManager.HasMatch(t) == (Array.IndexOf(line, t) >= 0);
					a.SetColour(other);
					b.SetColour(colour);
					if (clean && only) return true;
				}
			return false;
		}

		// p after n steps of p += (1 - p) x r x dt from 0.
		static float Approach(int n, float rate, float dt)
		{
			return n <= 0 ? 0F : (float)(1.0 - Math.Pow(1.0 - rate * dt, n));
		}

		// The pop's distance and scale after n steps.
		static void PopAfter(CCubeTile t, int n, float dt, out float distance, out float scale)
		{
			int growing = 0;
			for (int i = 1; i <= n; i++)
				if (Approach(i, t.m_PopRate, dt) >= 0.95F) growing++;
			float p = Approach(n, t.m_PopRate, dt);
			distance = 0.055F + (t.m_PopDistance - 0.055F) * p;
			scale = 1F + (PopScale - 1F) * Approach(growing, ScaleRate, dt);
		}

		public IEnumerator TestMatchedTilesPopAtTheirScaleThenBurst()
		{
			while (!MotionFrames.Ready) yield return null;
			clearing = new MotionFrames.Clearing(MotionFrames.Eye());
			Turns.Prepare();
			CCubeManager cube = Board.Cube;
			int colour;
			Check.True(Plant(out colour), "a colour whose swap makes exactly column 1's line");
			CCubeTile[] line = { Board.Tile(0, 0, 1), Board.Tile(0, 1, 1), Board.Tile(0, 2, 1) };
			foreach (CCubeTile t in Board.All)
			{
				t.m_PopRate = Turns.QuickPop;
				t.m_PopHoldTime = Hold;
				t.m_PopScale = PopScale;
				t.m_PopScaleRate = ScaleRate;
				t.m_PopScaleOffset = 0F;
				t.m_PopArriveOffset = 0F;
			}
			GameObject burst = Resources.Load("tests/burst", typeof(GameObject)) as GameObject;
			Check.True(burst != null, "the fixture's burst");
			CEffectManager.Instance.m_ColourEffects[colour] = burst;
			Camera camera = MotionFrames.Eye();
			Color highlight = CColorManager.Instance.HighlightMaterials[colour].GetColor("_Color");
			Color orange = burst.renderer.sharedMaterial.GetColor("_Color");

			Turns.Press(Board.Tile(0, 1, 1));
			Turns.Press(Board.Tile(0, 1, 2));
			CGameManager.s_Playing = true;
			// Each tile's pop begins when its model is made; the frame in
			// which the pop's state is first seen is that frame or the next.
			int[] began = { -1, -1, -1 };
			int[] ended = { -1, -1, -1 };
			bool popsSeen = false, burstsSeen = false;
			for (int frames = 0; frames < 600 && !burstsSeen; frames++)
			{
				yield return null;
				int now = Time.frameCount;
				for (int i = 0; i < 3; i++)
				{
					if (began[i] < 0 && line[i].m_AnimState == 7) began[i] = now;
					if (began[i] >= 0 && ended[i] < 0 && line[i].m_AnimState == 0 && line[i].m_Destroyed) ended[i] = now;
				}
				bool allPopping = true, allBurst = true;
				for (int i = 0; i < 3; i++)
				{
					allPopping = allPopping && began[i] >= 0 && ended[i] < 0 && now - began[i] >= 24;
					allBurst = allBurst && ended[i] >= 0 && now - ended[i] >= 2;
				}
				if (allPopping && !popsSeen)
				{
					popsSeen = true;
					List<Renderer> hidden = MotionFrames.HidePopups();
					yield return new WaitForEndOfFrame();
					Texture2D frame = MotionFrames.Read(camera, made);
					MotionFrames.Show(hidden);
					int end = Time.frameCount;
					Color ink = MotionFrames.Lit(highlight, -line[0].transform.forwardAxis);
					for (int i = 0; i < 3; i++)
					{
						CCubeTile t = line[i];
						Check.True(t.m_AnimState == 7, Board.Name(t) + " still pops in the frame read");
						// n to n + 2 steps by the end of this frame: the
						// square is checked inside the smallest and outside
						// the largest.
						float near = 0F, far = 0F, small = PopScale, large = 1F;
						for (int steps = end - began[i]; steps <= end - began[i] + 2; steps++)
						{
							float distance, scale;
							PopAfter(t, steps, Time.deltaTime, out distance, out scale);
							near = steps == end - began[i] ? distance : Math.Max(near, distance);
							far = steps == end - began[i] ? distance : Math.Min(far, distance);
							small = Math.Min(small, scale);
							large = Math.Max(large, scale);
						}
						Vector3 normal = -t.transform.forwardAxis;
						Vector3 centre = t.transform.position + normal * ((near + far) / 2F);
						Vector3 along = Vector3.UnitVector(line[2].transform.position - line[0].transform.position);
						Vector3 across = Vector3.UnitVector(Vector3.CrossProduct(normal, along));
						string what = Board.Name(t) + " popping at scale " + small.ToString("0.000") + " ... " + large.ToString("0.000");
						// 0.06 of a unit is 3 to 4 pixels here.
						MotionFrames.Shows(frame, camera, MotionFrames.Grid(centre, across, along, 0.4F * small - 0.06F, 5), ink, 3, true, what);
						// Beside the column the neighbours lie flat; beyond
						// the line's two ends too.
						float beyond = 0.4F * large + 0.06F;
						MotionFrames.Shows(frame, camera, MotionFrames.Sides(centre, across, along, beyond, 0F, 0.3F), ink, 3, false, what + ", beside it");
						if (i != 1)
						{
							Vector3 outwards = Vector3.UnitVector(t.transform.position - line[1].transform.position);
							List<Vector3> ends = new List<Vector3>();
							foreach (float x in new float[] { -0.3F, 0F, 0.3F }) ends.Add(centre + across * x + outwards * beyond);
							MotionFrames.Shows(frame, camera, ends, ink, 3, false, what + ", beyond the line's end");
						}
					}
				}
				if (allBurst && popsSeen && !burstsSeen)
				{
					burstsSeen = true;
					List<Renderer> hidden = MotionFrames.HidePopups();
					yield return new WaitForEndOfFrame();
					Texture2D frame = MotionFrames.Read(camera, made);
					MotionFrames.Show(hidden);
					// The burst is the fixture's square of 1.25 tiles (half
					// size 0.5), lit face-on, where the model ended: the pop
					// distance in front of the tile.
					Color lit = MotionFrames.Lit(orange, -line[0].transform.forwardAxis);
					foreach (CCubeTile t in line)
					{
						Check.True(t.m_Destroyed && t.m_Model == null, Board.Name(t) + " is destroyed and its model gone");
						Vector3 centre = t.transform.position - t.transform.forwardAxis * t.m_PopDistance;
						MotionFrames.Shows(frame, camera, MotionFrames.Grid(centre, t.transform.rightAxis, t.transform.upAxis, 0.44F, 5), lit, 3, true,
							Board.Name(t) + "'s burst");
						Vector3 along = Vector3.UnitVector(line[2].transform.position - line[0].transform.position);
						Vector3 across = Vector3.UnitVector(Vector3.CrossProduct(-t.transform.forwardAxis, along));
						MotionFrames.Shows(frame, camera, MotionFrames.Sides(centre, across, along, 0.56F, 0F, 0.3F), lit, 3, false,
							Board.Name(t) + ", beside its burst");
					}
				}
			}
			Check.True(popsSeen, "the three tiles popped together: began " + began[0] + " " + began[1] + " " + began[2]);
			Check.True(burstsSeen, "the three tiles burst: ended " + ended[0] + " " + ended[1] + " " + ended[2]);
			// The bursts remove themselves after their half second.
			for (int frames = 0; frames < 60 && Bursts() > 0; frames++) yield return null;
			Check.Equal(0, Bursts(), "no burst is left");
			yield return cube.RunCoroutine(Turns.Settle());
		}

		static int Bursts()
		{
			int n = 0;
			foreach (Object o in Object.FindObjectsOfType(typeof(CParticleTimeout)))
				if ((o as CParticleTimeout).gameObject.name.StartsWith("Test Burst")) n++;
			return n;
		}
	}

	// The stage prefab the HUD makes when a stage is cleared: a gold panel
	// (a tile quad at (0, 1.8, -5)) whose clip scales it to 3 x 1 over
	// 0.5 s, holds until 1.5 s and shrinks to nothing at 2 s, each stretch a
	// Hermite segment with flat keys (3s^2 - 2s^3); it removes itself at
	// 2.1 s. The asset itself never plays nor draws.
	public class StagePopupMotionTests : IDisposable
	{
		readonly List<Object> made = new List<Object>();
		MotionFrames.Clearing clearing;

		public void Dispose()
		{
			if (clearing != null) clearing.Restore();
			HUDFixture.Release();
			foreach (Object o in made) Object.Destroy(o);
		}

		static float Segment(float t, float t0, float v0, float t1, float v1)
		{
			float s = (t - t0) / (t1 - t0);
			return v0 + (v1 - v0) * (3F * s * s - 2F * s * s * s);
		}

		// The clip's value at time t for a key value of `top`.
		static float Clip(float t, float top)
		{
			if (t <= 0F || t >= 2F) return 0F;
			if (t < 0.5F) return Segment(t, 0F, 0F, 0.5F, top);
			if (t <= 1.5F) return top;
			return Segment(t, 1.5F, top, 2F, 0F);
		}

		static int Copies()
		{
			int n = 0;
			foreach (Object o in Object.FindObjectsOfType(typeof(CParticleTimeout)))
				if ((o as CParticleTimeout).gameObject.name.StartsWith("Stage Popup")) n++;
			return n;
		}

		// The panel's screen points: inside the rectangle that the smallest
		// of the doubted times gives, less 3 pixels, or outside the largest's,
		// plus 3 pixels.
		static List<Vector3> Rectangle(Camera camera, Vector3 centre, float halfWidth, float halfHeight, bool inside)
		{
			Vector3 a = camera.WorldToScreenPoint(centre - new Vector3(halfWidth, halfHeight, 0F));
			Vector3 b = camera.WorldToScreenPoint(centre + new Vector3(halfWidth, halfHeight, 0F));
			float pad = inside ? -3F : 3F;
			float x0 = Math.Min(a.x, b.x) - pad, x1 = Math.Max(a.x, b.x) + pad;
			float y0 = Math.Min(a.y, b.y) - pad, y1 = Math.Max(a.y, b.y) + pad;
			List<Vector3> screen = new List<Vector3>();
			if (inside)
			{
				for (int i = 0; i <= 6; i++)
					for (int j = 0; j <= 2; j++)
						screen.Add(new Vector3(x0 + (x1 - x0) * i / 6F, y0 + (y1 - y0) * j / 2F, a.z));
			}
			else
			{
				for (int i = 0; i <= 4; i++)
				{
					screen.Add(new Vector3(x0 + (x1 - x0) * i / 4F, y0, a.z));
					screen.Add(new Vector3(x0 + (x1 - x0) * i / 4F, y1, a.z));
				}
				foreach (float y in new float[] { y0 + (y1 - y0) / 4F, (y0 + y1) / 2F, y1 - (y1 - y0) / 4F })
				{
					screen.Add(new Vector3(x0, y, a.z));
					screen.Add(new Vector3(x1, y, a.z));
				}
			}
			return screen;
		}

		static void Shows(Texture2D frame, List<Vector3> screen, Color colour, bool shown, string what)
		{
			foreach (Vector3 p in screen)
			{
				int x = (int)Math.Floor(p.x), y = (int)Math.Floor(p.y);
				Check.True(x >= 0 && y >= 0 && x < frame.width && y < frame.height, what + ": a point off the screen at " + p);
				Color pixel = frame.GetPixel(x, y);
				Check.True(MotionFrames.Near(colour, pixel, 3) == shown, what + ": pixel " + x + ", " + y + " is " + MotionFrames.Text(pixel) +
					(shown ? ", not " : ", which is ") + MotionFrames.Text(colour));
			}
		}

		public IEnumerator TestTheStagePopupScalesInAndOutOverItsRectangle()
		{
			// The HUD sets itself up at its first frame.
			yield return null;
			while (!MotionFrames.Ready) yield return null;
			clearing = new MotionFrames.Clearing(MotionFrames.Eye());
			CHUD hud = HUDFixture.Take(0);
			GameObject asset = hud.m_StagePrefab;
			Check.True(asset != null, "the HUD loaded the stage prefab");
			for (int frames = 0; frames < 300 && Copies() > 0; frames++) yield return null;
			Check.Equal(0, Copies(), "the copies of earlier stage clears are gone");
			Camera camera = MotionFrames.Eye();
			Vector3 centre = asset.transform.position;
			Color panel = MotionFrames.Lit(asset.renderer.sharedMaterial.GetColor("_Color"), new Vector3(0F, 0F, -1F));
			List<Renderer> hidden = MotionFrames.HidePopups();
			yield return new WaitForEndOfFrame();
			Texture2D before = MotionFrames.Read(camera, made);
			MotionFrames.Show(hidden);
			Shows(before, Rectangle(camera, centre, 1.2F, 0.4F, true), panel, false, "no panel before the stage is cleared");

			HUDFixture.ClearStage(hud);
			Check.Equal(2, hud.m_Stage, "stage 2");
			Check.Equal(1, Copies(), "the stage clear made one copy");
			int start = Time.frameCount;
			// The copy's clip starts in this frame or the next: by the end
			// of frame start + n it has run n or n - 1 frames (one more
			// either side is allowed).
			foreach (int n in new int[] { 15, 60, 105 })
			{
				while (Time.frameCount < start + n) yield return null;
				hidden = MotionFrames.HidePopups();
				yield return new WaitForEndOfFrame();
				Texture2D frame = MotionFrames.Read(camera, made);
				MotionFrames.Show(hidden);
				int k = Time.frameCount - start;
				float dt = Time.deltaTime;
				float wMin = 3F, wMax = 0F, hMin = 1F, hMax = 0F;
				for (int f = k - 2; f <= k + 1; f++)
				{
					float w = Clip(f * dt, 3F), h = Clip(f * dt, 1F);
					wMin = Math.Min(wMin, w); wMax = Math.Max(wMax, w);
					hMin = Math.Min(hMin, h); hMax = Math.Max(hMax, h);
				}
				string what = "the stage popup after " + k + " frames (scale " + wMin.ToString("0.00") + " ... " + wMax.ToString("0.00") + " by " +
					hMin.ToString("0.00") + " ... " + hMax.ToString("0.00") + ")";
				Shows(frame, Rectangle(camera, centre, 0.4F * wMin, 0.4F * hMin, true), panel, true, what);
				Shows(frame, Rectangle(camera, centre, 0.4F * wMax, 0.4F * hMax, false), panel, false, what + ", outside");
				Check.True(asset.transform.localScale.x == 0F && asset.transform.localScale.y == 0F, "the prefab asset keeps its scale of 0");
			}
			// After its clip the copy is gone and nothing is left drawn.
			while (Time.frameCount < start + 135) yield return null;
			Check.Equal(0, Copies(), "the copy removed itself");
			hidden = MotionFrames.HidePopups();
			yield return new WaitForEndOfFrame();
			Texture2D after = MotionFrames.Read(camera, made);
			MotionFrames.Show(hidden);
			Shows(after, Rectangle(camera, centre, 1.2F, 0.4F, true), panel, false, "no panel once the copy is gone");
		}
	}
}
