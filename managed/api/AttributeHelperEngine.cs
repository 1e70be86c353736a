using System;
using System.Collections.Generic;

namespace KorvoEngine
{
	// Class attributes the engine asks about while it binds scripts.
	internal static class AttributeHelperEngine
	{
		private static Type[] GetRequiredComponents(Type klass)
		{
			List<Type> list = null;
			while (klass != null && klass != typeof(MonoBehaviour))
			{
				object[] attrs = klass.GetCustomAttributes(typeof(RequiredComponentAttribute), false);
				foreach (RequiredComponentAttribute a in attrs)
				{
					if (list == null && attrs.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
						return new Type[] { a.m_Type0, a.m_Type1, a.m_Type2 };
					if (list == null)
						list = new List<Type>();
					if (a.m_Type0 != null) list.Add(a.m_Type0);
					if (a.m_Type1 != null) list.Add(a.m_Type1);
					if (a.m_Type2 != null) list.Add(a.m_Type2);
				}
				klass = klass.BaseType;
			}
			return list == null ? null : list.ToArray();
		}

		private static bool CheckIsEditorScript(Type klass)
		{
			while (klass != null && klass != typeof(MonoBehaviour))
			{
				if (klass.GetCustomAttributes(typeof(EditorExecutionAttribute), false).Length > 0)
					return true;
				klass = klass.BaseType;
			}
			return false;
		}
	}

	// Calls a script method by name through reflection, for arguments the
	// engine cannot pass directly.
	internal static class SetupCoroutine
	{
		private const System.Reflection.BindingFlags kInstance = (System.Reflection.BindingFlags)0x134;
		private const System.Reflection.BindingFlags kStatic = (System.Reflection.BindingFlags)0x138;

		public static object InvokeMember(object behaviour, string name, object variable)
		{
			object[] args = variable != null ? new object[] { variable } : null;
			return behaviour.GetType().InvokeMember(name, kInstance, null, behaviour, args, null, null, null);
		}

		public static object InvokeStatic(Type klass, string name, object variable)
		{
			object[] args = variable != null ? new object[] { variable } : null;
			return klass.InvokeMember(name, kStatic, null, null, args, null, null, null);
		}
	}
}
