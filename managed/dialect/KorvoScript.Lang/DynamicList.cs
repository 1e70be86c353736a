using System;
using System.Collections;

namespace KorvoScript.Lang
{
	// The dialect's growable list of objects. Unlike its typed-collection
	// base it accepts every value, null included.
	[Serializable]
	public class DynamicList : CollectionBase
	{
		public DynamicList() {}

		// An array type gives a new array of its elements; any other type the
		// list itself.
		public object ConvertTo(Type type)
		{
			if (type.HasElementType) return ToTypedArray(type.GetElementType());
			return this;
		}

		// Throws as the class library's typed copy does (an element that the
		// element type cannot hold); the list is unchanged.
		public Array ToTypedArray(Type elementType) { return InnerList.ToArray(elementType); }

		public string JoinTexts(string separator) { return Boo.Lang.Builtins.join(InnerList, separator); }

		public override string ToString() { return JoinTexts(", "); }

		protected override void OnValidate(object value) {}
	}
}
