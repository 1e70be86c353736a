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

	// Marks a script that runs in the editor.
	public sealed class EditorExecutionAttribute : Attribute
	{
	}
}
