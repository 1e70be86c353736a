using System.Collections;
using System.Text;

namespace Boo.Lang
{
	// The part of the script dialect's language runtime that the engine's
	// dialect library and compiled scripts call.
	public static class Builtins
	{
		// The items' texts in order with the separator between neighbours; a
		// null item contributes an empty text.
		public static string join(IEnumerable enumerable, string separator)
		{
			StringBuilder text = new StringBuilder();
			bool first = true;
			foreach (object item in enumerable)
			{
				if (!first) text.Append(separator);
				if (item != null) text.Append(item.ToString());
				first = false;
			}
			return text.ToString();
		}
	}
}
