using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

// The JSON reader of the social plug-ins' managed side: the native side
// answers with JSON texts, read here into dictionaries, lists, strings,
// longs, doubles, booleans and null. A text that is not JSON reads as null.
public static class SocialJson
{
	// Nesting deeper than this is refused rather than recursed into.
	const int MaxDepth = 64;

	public static object Parse(string text)
	{
		if (text == null) return null;
		int at = 0;
		object value;
		if (!ReadValue(text, ref at, 0, out value)) return null;
		SkipSpace(text, ref at);
		return at == text.Length ? value : null;
	}

	// The list of objects a JSON array of objects holds (others are skipped);
	// empty when the text is no array.
	public static List<Dictionary<string, object>> ParseObjects(string text)
	{
		List<Dictionary<string, object>> result = new List<Dictionary<string, object>>();
		List<object> list = Parse(text) as List<object>;
		if (list == null) return result;
		foreach (object o in list)
		{
			Dictionary<string, object> d = o as Dictionary<string, object>;
			if (d != null) result.Add(d);
		}
		return result;
	}

	public static string GetString(Dictionary<string, object> d, string key)
	{
		object v;
		return d.TryGetValue(key, out v) && v is string ? (string)v : "";
	}

	public static long GetLong(Dictionary<string, object> d, string key)
	{
		object v;
		if (!d.TryGetValue(key, out v)) return 0;
		if (v is long) return (long)v;
		if (v is double) return (long)(double)v;
		return 0;
	}

	public static double GetDouble(Dictionary<string, object> d, string key)
	{
		object v;
		if (!d.TryGetValue(key, out v)) return 0;
		if (v is long) return (long)v;
		if (v is double) return (double)v;
		return 0;
	}

	public static bool GetBool(Dictionary<string, object> d, string key)
	{
		object v;
		return d.TryGetValue(key, out v) && v is bool && (bool)v;
	}

	static void SkipSpace(string s, ref int at)
	{
		while (at < s.Length && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) at++;
	}

	static bool ReadValue(string s, ref int at, int depth, out object value)
	{
		value = null;
		SkipSpace(s, ref at);
		if (at >= s.Length || depth > MaxDepth) return false;
		char c = s[at];
		if (c == '{') return ReadObject(s, ref at, depth, out value);
		if (c == '[') return ReadArray(s, ref at, depth, out value);
		if (c == '"')
		{
			string str;
			bool ok = ReadString(s, ref at, out str);
			value = str;
			return ok;
		}
		if (Word(s, ref at, "true")) { value = true; return true; }
		if (Word(s, ref at, "false")) { value = false; return true; }
		if (Word(s, ref at, "null")) return true;
		return ReadNumber(s, ref at, out value);
	}

	static bool Word(string s, ref int at, string word)
	{
		if (string.CompareOrdinal(s, at, word, 0, word.Length) != 0) return false;
		at += word.Length;
		return true;
	}

	static bool ReadObject(string s, ref int at, int depth, out object value)
	{
		Dictionary<string, object> d = new Dictionary<string, object>();
		value = d;
		at++;
		SkipSpace(s, ref at);
		if (at < s.Length && s[at] == '}') { at++; return true; }
		while (true)
		{
			SkipSpace(s, ref at);
			string key;
			if (at >= s.Length || s[at] != '"' || !ReadString(s, ref at, out key)) return false;
			SkipSpace(s, ref at);
			if (at >= s.Length || s[at] != ':') return false;
			at++;
			object item;
			if (!ReadValue(s, ref at, depth + 1, out item)) return false;
			d[key] = item;
			SkipSpace(s, ref at);
			if (at >= s.Length) return false;
			if (s[at] == ',') { at++; continue; }
			if (s[at] == '}') { at++; return true; }
			return false;
		}
	}

	static bool ReadArray(string s, ref int at, int depth, out object value)
	{
		List<object> list = new List<object>();
		value = list;
		at++;
		SkipSpace(s, ref at);
		if (at < s.Length && s[at] == ']') { at++; return true; }
		while (true)
		{
			object item;
			if (!ReadValue(s, ref at, depth + 1, out item)) return false;
			list.Add(item);
			SkipSpace(s, ref at);
			if (at >= s.Length) return false;
			if (s[at] == ',') { at++; continue; }
			if (s[at] == ']') { at++; return true; }
			return false;
		}
	}

	static bool ReadString(string s, ref int at, out string value)
	{
		StringBuilder b = new StringBuilder();
		value = null;
		at++;
		while (at < s.Length)
		{
			char c = s[at++];
			if (c == '"') { value = b.ToString(); return true; }
			if (c != '\\') { b.Append(c); continue; }
			if (at >= s.Length) return false;
			char e = s[at++];
			switch (e)
			{
				case '"': b.Append('"'); break;
				case '\\': b.Append('\\'); break;
				case '/': b.Append('/'); break;
				case 'b': b.Append('\b'); break;
				case 'f': b.Append('\f'); break;
				case 'n': b.Append('\n'); break;
				case 'r': b.Append('\r'); break;
				case 't': b.Append('\t'); break;
				case 'u':
					int code;
					if (at + 4 > s.Length || !int.TryParse(s.Substring(at, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture, out code))
						return false;
					b.Append((char)code);
					at += 4;
					break;
				default: return false;
			}
		}
		return false;
	}

	static bool ReadNumber(string s, ref int at, out object value)
	{
		value = null;
		int start = at;
		bool real = false;
		while (at < s.Length && "+-0123456789.eE".IndexOf(s[at]) >= 0)
		{
			if (s[at] == '.' || s[at] == 'e' || s[at] == 'E') real = true;
			at++;
		}
		string number = s.Substring(start, at - start);
		if (number.Length == 0) return false;
		long l;
		if (!real && long.TryParse(number, NumberStyles.Integer, CultureInfo.InvariantCulture, out l)) { value = l; return true; }
		double d;
		if (double.TryParse(number, NumberStyles.Float, CultureInfo.InvariantCulture, out d)) { value = d; return true; }
		return false;
	}
}
