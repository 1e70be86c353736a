using System.Collections.Generic;
using KorvoEngine;

namespace KorvoEngineTests
{
	// What scripts saw of the clock and the input in one Update.
	public class InputRecord
	{
		public int frame;
		public float time;
		public float deltaTime;
		public int touchCount;
		public Touch touch;
		public bool held;
		public bool down;
		public bool up;
		public bool fire1;
		public bool mouseKey;
		public Vector3 mouse;
		public Vector3 acceleration;
		public bool keyboardDone;
		public string keyboardText;
	}

	// Records the clock and the input script's effects from the first frame
	// on, whichever test runs meanwhile; it opens a keyboard for the
	// script's text.
	public class InputProbe : MonoBehaviour
	{
		public static readonly List<InputRecord> Records = new List<InputRecord>();
		static iPhoneKeyboard s_Keyboard;

		void Start()
		{
			s_Keyboard = iPhoneKeyboard.ShowKeyboard("typed: ", iPhoneKeyboardType.Default, false, false, false);
		}

		void Update()
		{
			InputRecord record = new InputRecord();
			record.frame = Time.frameCount;
			record.time = Time.time;
			record.deltaTime = Time.deltaTime;
			record.touchCount = Input.touchCount;
			if (record.touchCount > 0)
				record.touch = Input.GetTouch(0);
			record.held = Input.GetMouseButton(0);
			record.down = Input.GetMouseButtonDown(0);
			record.up = Input.GetMouseButtonUp(0);
			record.fire1 = Input.GetButton("Fire1");
			record.mouseKey = Input.QueryKey("mouse 0");
			record.mouse = Input.mousePosition;
			record.acceleration = Input.acceleration;
			if (s_Keyboard != null)
			{
				record.keyboardDone = s_Keyboard.done;
				record.keyboardText = s_Keyboard.text;
			}
			Records.Add(record);
		}
	}
}
