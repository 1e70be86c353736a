using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KorvoEngine;

namespace KorvoToolkit
{
	// An easing function: the value at time t of a change from start over duration.
	public delegate float UIEasingFunction(float t, float start, float change, float duration);

	public delegate void UIAnimationHandler(UIAnimation animation);

	public static class UIEasing
	{
		public static float Linear(float t, float start, float change, float duration)
		{
			return change * t / duration + start;
		}

		public static float SineIn(float t, float start, float change, float duration)
		{
			return -change * Mathf.Cos(t / duration * (float)(Math.PI / 2.0)) + change + start;
		}
	}

	// How an animation reaches its target. Only one mode exists: from the
	// subject's value when the animation starts (after its delay) to the target.
	public enum UIAnimationMode
	{
		To = 0,
	}

	// One running animation. Its type code tells the kind, its subject what it
	// animates: the game object for moves (local position), rotations (local
	// Euler angles) and scales (local scale); the sprite, sprite text or
	// material for colour fades.
	public class UIAnimation
	{
		public const int SpriteFade = 1;
		public const int MaterialFade = 2;
		public const int Move = 4;
		public const int Scale = 9;
		public const int Rotate = 11;
		public const int TextFade = 12;

		internal int m_Type;
		internal KorvoEngine.Object m_Subject;
		internal Vector4 m_From;
		internal Vector4 m_Target;
		internal UIEasingFunction m_Easing;
		internal float m_Duration;
		internal float m_Delay;
		internal UIAnimationHandler m_OnStart;
		internal UIAnimationHandler m_OnDone;
		internal double m_Elapsed;
		internal bool m_Started;
		internal bool m_Ended;
		// The game object subject's transform, taken when the animation starts.
		internal Transform m_Transform;

		public int type { get { return m_Type; } }
		public KorvoEngine.Object subject { get { return m_Subject; } }
		public Vector4 target { get { return m_Target; } }
		public float duration { get { return m_Duration; } }
		public float delay { get { return m_Delay; } }
		// Still running (neither finished nor replaced nor ended by its subject's destruction).
		public bool running { get { return !m_Ended; } }

		internal Vector4 Read()
		{
			switch (m_Type)
			{
			case Move: return TransformOf().localPosition;
			case Rotate: return TransformOf().localEulerAngles;
			case Scale: return TransformOf().localScale;
			case SpriteFade: return ColorToVector(((UISprite)m_Subject).color);
			case TextFade: return ColorToVector(((UISpriteText)m_Subject).color);
			default: return ColorToVector(((Material)m_Subject).primaryColor);
			}
		}

		internal void Write(Vector4 v)
		{
			switch (m_Type)
			{
			case Move: TransformOf().localPosition = v; break;
			case Rotate: TransformOf().localEulerAngles = v; break;
			case Scale: TransformOf().localScale = v; break;
			case SpriteFade: ((UISprite)m_Subject).color = VectorToColor(v); break;
			case TextFade: ((UISpriteText)m_Subject).color = VectorToColor(v); break;
			default: ((Material)m_Subject).primaryColor = VectorToColor(v); break;
			}
		}

		Transform TransformOf()
		{
			if ((object)m_Transform == null) m_Transform = ((GameObject)m_Subject).transform;
			return m_Transform;
		}

		internal static Vector4 ColorToVector(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }
		internal static Color VectorToColor(Vector4 v) { return new Color(v.x, v.y, v.z, v.w); }
	}

	// Starts the toolkit's animations on the default runner (stepped once a
	// frame by the UI Manager). A subject that is null starts nothing and
	// gives null. Easing null is linear; a negative duration or delay counts
	// as 0; start and completion handlers may be null.
	public static class UIAnimate
	{
		public static UIAnimation Move(GameObject subject, UIAnimationMode mode, Vector3 target, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.Move, subject, target, easing, duration, delay, onStart, onDone);
		}

		public static UIAnimation Rotate(GameObject subject, UIAnimationMode mode, Vector3 eulerAngles,
			UIEasingFunction easing, float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.Rotate, subject, eulerAngles, easing, duration, delay, onStart, onDone);
		}

		public static UIAnimation Scale(GameObject subject, UIAnimationMode mode, Vector3 scale, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.Scale, subject, scale, easing, duration, delay, onStart, onDone);
		}

		public static UIAnimation FadeSprite(UISprite subject, UIAnimationMode mode, Color color, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.SpriteFade, subject, UIAnimation.ColorToVector(color), easing, duration, delay, onStart, onDone);
		}

		public static UIAnimation FadeText(UISpriteText subject, UIAnimationMode mode, Color color, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.TextFade, subject, UIAnimation.ColorToVector(color), easing, duration, delay, onStart, onDone);
		}

		public static UIAnimation FadeMaterial(Material subject, UIAnimationMode mode, Color color, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			return Run(UIAnimation.MaterialFade, subject, UIAnimation.ColorToVector(color), easing, duration, delay, onStart, onDone);
		}

		static UIAnimation Run(int type, KorvoEngine.Object subject, Vector4 target, UIEasingFunction easing, float duration,
			float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			UIManager.Ensure();
			return UIAnimationRunner.Default.Start(type, subject, target, easing, duration, delay, onStart, onDone);
		}
	}

	// The running animations. A new animation of the same type on the same
	// subject replaces the running one, whose completion handler is then not
	// called, unless its target is the same: then the running one goes on and
	// the request is dropped (its handlers too). A subject destroyed while
	// its animation runs ends it silently. Each step first advances every
	// animation, then calls the completion handlers of those that finished,
	// in the order they were started; handlers may start, replace or destroy
	// anything, the runner included in what they start.
	public class UIAnimationRunner
	{
		public static readonly UIAnimationRunner Default = new UIAnimationRunner();

		struct Key : IEquatable<Key>
		{
			public object subject;
			public int type;

			public bool Equals(Key other) { return type == other.type && ReferenceEquals(subject, other.subject); }
			public override bool Equals(object other) { return other is Key && Equals((Key)other); }
			public override int GetHashCode() { return RuntimeHelpers.GetHashCode(subject) * 31 + type; }
		}

		readonly List<UIAnimation> m_Running = new List<UIAnimation>();
		readonly Dictionary<Key, UIAnimation> m_ByKey = new Dictionary<Key, UIAnimation>();
		readonly List<UIAnimation> m_Finished = new List<UIAnimation>();
		bool m_Stepping;

		// Animations that have not ended.
		public int Count { get { return m_ByKey.Count; } }

		public UIAnimation Start(int type, KorvoEngine.Object subject, Vector4 target, UIEasingFunction easing,
			float duration, float delay, UIAnimationHandler onStart, UIAnimationHandler onDone)
		{
			if (subject == null) return null;
			Key key = new Key { subject = subject, type = type };
			UIAnimation running;
			if (m_ByKey.TryGetValue(key, out running))
			{
				if (SameTarget(running.m_Target, target)) return running;
				running.m_Ended = true;
				m_ByKey.Remove(key);
			}
			UIAnimation animation = new UIAnimation();
			animation.m_Type = type;
			animation.m_Subject = subject;
			animation.m_Target = target;
			animation.m_Easing = easing ?? UIEasing.Linear;
			animation.m_Duration = duration > 0F ? duration : 0F;
			animation.m_Delay = delay > 0F ? delay : 0F;
			animation.m_OnStart = onStart;
			animation.m_OnDone = onDone;
			m_Running.Add(animation);
			m_ByKey[key] = animation;
			return animation;
		}

		static bool SameTarget(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

		// Ends every animation of the subject without its completion handler.
		public void StopAll(KorvoEngine.Object subject)
		{
			foreach (UIAnimation a in m_Running)
				if (!a.m_Ended && ReferenceEquals(a.m_Subject, subject)) End(a);
		}

		public void Step(float deltaTime)
		{
			if (m_Stepping) return;
			m_Stepping = true;
			try
			{
				Advance(deltaTime);
			}
			finally
			{
				m_Stepping = false;
			}
			if (m_Finished.Count == 0) return;
			UIAnimation[] done = m_Finished.ToArray();
			m_Finished.Clear();
			foreach (UIAnimation a in done)
				if (a.m_OnDone != null) a.m_OnDone(a);
		}

		// Animations started meanwhile (by start handlers) join the next step.
		void Advance(float deltaTime)
		{
			int count = m_Running.Count;
			for (int i = 0; i < count; ++i)
			{
				UIAnimation a = m_Running[i];
				if (a.m_Ended) continue;
				// The engine's equality: a destroyed subject is null.
				if (a.m_Subject == null)
				{
					End(a);
					continue;
				}
				a.m_Elapsed += deltaTime;
				if (a.m_Elapsed < a.m_Delay) continue;
				if (!a.m_Started)
				{
					a.m_Started = true;
					a.m_From = a.Read();
					if (a.m_OnStart != null)
					{
						a.m_OnStart(a);
						if (a.m_Ended) continue;
						if (a.m_Subject == null)
						{
							End(a);
							continue;
						}
					}
				}
				double t = a.m_Elapsed - a.m_Delay;
				// Sums of frame times miss the duration by rounding: within a
				// microsecond counts as there.
				if (t >= a.m_Duration - 1e-6)
				{
					a.Write(a.m_Target);
					End(a);
					m_Finished.Add(a);
					continue;
				}
				a.Write(Ease(a, (float)t));
			}
			m_Running.RemoveAll(IsEnded);
		}

		static readonly Predicate<UIAnimation> IsEnded = delegate(UIAnimation a) { return a.m_Ended; };

		void End(UIAnimation a)
		{
			a.m_Ended = true;
			Key key = new Key { subject = a.m_Subject, type = a.m_Type };
			UIAnimation current;
			if (m_ByKey.TryGetValue(key, out current) && ReferenceEquals(current, a)) m_ByKey.Remove(key);
		}

		static Vector4 Ease(UIAnimation a, float t)
		{
			Vector4 from = a.m_From;
			Vector4 to = a.m_Target;
			UIEasingFunction e = a.m_Easing;
			float d = a.m_Duration;
			return new Vector4(e(t, from.x, to.x - from.x, d), e(t, from.y, to.y - from.y, d), e(t, from.z, to.z - from.z, d),
				e(t, from.w, to.w - from.w, d));
		}
	}
}
