using System;

namespace KorvoEngine
{
	// Serializes a private field of a script.
	public sealed class SerializeField : Attribute
	{
	}

	// Serializes every private field of a script class.
	public sealed class SerializePrivateVariables : Attribute
	{
	}

	// Keeps a public field out of the inspector.
	public sealed class HideInInspector : Attribute
	{
	}

	// Up to three component types that a script's game object must carry.
	[AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
	public sealed class RequiredComponentAttribute : Attribute
	{
		public Type m_Type0;
		public Type m_Type1;
		public Type m_Type2;

		public RequiredComponentAttribute(Type requiredComponent)
		{
			m_Type0 = requiredComponent;
		}
	}

	// Marks a script method that other peers may call over the network.
	[AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
	public sealed class RPC : Attribute
	{
	}

	// Marks a script that runs in the editor.
	public sealed class EditorExecutionAttribute : Attribute
	{
	}

	// Names the one field a property drawer shows; nothing reads it in the player.
	public sealed class SingleFieldAttribute : Attribute
	{
		public object m_Field;

		public SingleFieldAttribute(object field)
		{
			m_Field = field;
		}
	}

	// A label text, given or taken from an enumeration value's name.
	public sealed class TextLabelAttribute : Attribute
	{
		private string m_Text;

		public TextLabelAttribute(string text)
		{
			m_Text = text;
		}

		public TextLabelAttribute(Enum value)
		{
			m_Text = value.ToString();
		}

		public override string ToString()
		{
			return m_Text;
		}
	}

	// A marker without data; nothing reads it in the player.
	public sealed class PlainMarkerAttribute : Attribute
	{
	}
}
