using KorvoEngine;

namespace KorvoToolkit
{
	// A slider: its own sprite is the track, width long along local x; a
	// knob part slides along it. Value lies in 0 ... 1; setting it clamps and
	// fires value-changed whenever the value changes. Press and move events
	// on the slider or its parts set the value from where the pointer's ray
	// meets the slider's plane, before the input delegates run.
	//
	// At Awake the slider makes its two parts as children: the knob
	// (name + m_KnobSuffix; a sprite of m_KnobWidth x m_KnobHeight showing
	// m_KnobUV, with a box collider) and the track (name + m_TrackSuffix; a
	// box collider over the whole track), so a press anywhere on it counts;
	// parts ending in those suffixes that it already has (a copy's) are kept.
	public class UISlider : UIControl
	{
		public float m_Value;
		public Rect m_KnobUV = new Rect(0F, 0F, 1F, 1F);
		public float m_KnobWidth = 0.5F;
		public float m_KnobHeight = 0.5F;
		public string m_KnobSuffix = " - Knob";
		public string m_TrackSuffix = " - Track";

		Transform m_Knob;

		public float Value
		{
			get { return m_Value; }
			set
			{
				float clamped = Mathf.ClampUnit(value);
				bool changed = clamped != m_Value;
				m_Value = clamped;
				PlaceKnob();
				if (changed) ValueChanged();
			}
		}

		public Transform Knob { get { return m_Knob; } }

		// The track and knob parts take the rays.
		protected override bool HasOwnCollider { get { return false; } }

		protected override void Awake()
		{
			m_Value = Mathf.ClampUnit(m_Value);
			base.Awake();
			// A copy of a slider (or one read with its parts) keeps the parts it
			// has: they are found by suffix, since a copy's name differs.
			if (ChildEndingWith(m_TrackSuffix) == null) MakeTrack();
			m_Knob = ChildEndingWith(m_KnobSuffix);
			if (m_Knob == null) m_Knob = MakeKnob();
			PlaceKnob();
		}

		Transform ChildEndingWith(string suffix)
		{
			for (int i = 0; i < transform.childCount; ++i)
			{
				Transform child = transform.GetChild(i);
				if (child.name.EndsWith(suffix, System.StringComparison.Ordinal)) return child;
			}
			return null;
		}

		Transform MakeTrack()
		{
			GameObject track = new GameObject(name + m_TrackSuffix);
			// The parts lie on the slider's layer: the camera that draws it
			// draws them and casts the pointer's ray against them.
			track.layer = gameObject.layer;
			track.transform.parent = transform;
			track.transform.localPosition = Vector3.zero;
			track.transform.localRotation = Quaternion.identity;
			track.transform.localScale = Vector3.one;
			BoxCollider trackBox = track.AddComponent(typeof(BoxCollider)) as BoxCollider;
			if (trackBox != null) trackBox.size = new Vector3(width, height, 0.1F);
			return track.transform;
		}

		Transform MakeKnob()
		{
			GameObject knob = new GameObject(name + m_KnobSuffix);
			knob.layer = gameObject.layer;
			Transform t = knob.transform;
			t.parent = transform;
			t.localRotation = Quaternion.identity;
			t.localScale = Vector3.one;
			t.localPosition = new Vector3(0F, 0F, -0.01F);
			// The knob's sprite builds at its own Awake, which runs when it is
			// added: its fields are set afterwards and it is rebuilt.
			UISprite knobSprite = knob.AddComponent(typeof(UISprite)) as UISprite;
			if (knobSprite != null)
			{
				knobSprite.width = m_KnobWidth;
				knobSprite.height = m_KnobHeight;
				knobSprite.m_UV = m_KnobUV;
				knobSprite.m_Color = m_Color;
				Renderer own = renderer;
				if (own != null && knob.renderer != null) knob.renderer.sharedMaterial = own.sharedMaterial;
				knobSprite.Rebuild();
			}
			BoxCollider knobBox = knob.AddComponent(typeof(BoxCollider)) as BoxCollider;
			if (knobBox != null) knobBox.size = new Vector3(m_KnobWidth, m_KnobHeight, 0.1F);
			return t;
		}

		void PlaceKnob()
		{
			if (m_Knob == null) return;
			Vector3 p = m_Knob.localPosition;
			m_Knob.localPosition = new Vector3(-width * 0.5F + m_Value * width, p.y, p.z);
		}

		protected override void OnPointer(UIPointer pointer)
		{
			if (pointer.evt != UIPointerEvent.Press && pointer.evt != UIPointerEvent.Move) return;
			if (width <= 0F) return;
			Plane plane = new Plane(transform.forwardAxis, transform.position);
			float enter;
			if (!plane.IntersectRay(pointer.ray, out enter)) return;
			Vector3 world = pointer.ray.rayStart + pointer.ray.rayDirection * enter;
			Vector3 local = transform.InverseTransformPoint(world);
			Value = (local.x + width * 0.5F) / width;
		}
	}
}
