using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	public enum iPhoneKeyboardType
	{
		Default = 0,
		ASCIICapable = 1,
		NumbersAndPunctuation = 2,
		URL = 3,
		NumberPad = 4,
		PhonePad = 5,
		NamePhonePad = 6,
		EmailAddress = 7,
	}

	// What the constructor hands to the engine in one piece.
	[StructLayout(LayoutKind.Sequential)]
	internal struct iPhoneKeyboard_InternalConstructorHelperArguments
	{
		public string text;
		public string textPlaceholder;
		public uint keyboardType;
		public uint autocorrection;
		public uint multiline;
		public uint secure;
		public uint alert;
	}

	// The on-screen keyboard opened for text entry. The device has one
	// keyboard: done and text describe it for every open keyboard object.
	[StructLayout(LayoutKind.Sequential)]
	public sealed class iPhoneKeyboard
	{
		internal IntPtr m_Ptr;

		public iPhoneKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline,
			bool secure, bool alert, string textPlaceholder)
		{
			iPhoneKeyboard_InternalConstructorHelperArguments arguments =
				new iPhoneKeyboard_InternalConstructorHelperArguments();
			arguments.text = text;
			arguments.textPlaceholder = textPlaceholder;
			arguments.keyboardType = (uint)keyboardType;
			arguments.autocorrection = autocorrection ? 1u : 0u;
			arguments.multiline = multiline ? 1u : 0u;
			arguments.secure = secure ? 1u : 0u;
			arguments.alert = alert ? 1u : 0u;
			iPhoneKeyboard_InternalConstructorHelper(arguments);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void iPhoneKeyboard_InternalConstructorHelper(
			iPhoneKeyboard_InternalConstructorHelperArguments arguments);

		// Releases the native keyboard record (once; later calls do nothing).
		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void Destroy();

		~iPhoneKeyboard()
		{
			Destroy();
		}

		public static iPhoneKeyboard ShowKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection,
			bool multiline, bool secure)
		{
			return ShowKeyboard(text, keyboardType, autocorrection, multiline, secure, false, "");
		}

		public static iPhoneKeyboard ShowKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection,
			bool multiline, bool secure, bool alert, string textPlaceholder)
		{
			return new iPhoneKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
		}

		public extern string text
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public extern bool active
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		// Closed with its Done key.
		public extern bool done
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}

		public static extern bool autorotateToPortrait
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern bool autorotateToPortraitUpsideDown
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern bool autorotateToLandscapeLeft
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}

		public static extern bool autorotateToLandscapeRight
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			set;
		}
	}
}
