using System;
using System.Collections.Generic;
using KorvoEngine;

namespace KorvoTests
{
	// The stored fields of script classes: what is taken, in which order and
	// in which form.
	public class ExampleFields : MonoBehaviour
	{
		public int number;
		public bool flag;
		public float[] values;
		public Transform target;
		[SerializeField] private string label;
		public string Label { get { return label; } set { label = value; } }
	}

	public class VisibilityBase : MonoBehaviour
	{
		public int basePublic;
		private int basePrivate;
		[SerializeField] protected int baseMarked;
		public int BasePrivate { get { return basePrivate; } set { basePrivate = value; } }
	}

	[SerializePrivateVariables]
	public class VisibilityDerived : VisibilityBase
	{
		public int ownPublic;
		private int ownPrivate;
		public static int ownStatic;
		public const int ownConstant = 3;
		public readonly int ownReadOnly = 4;
		[NonSerialized] public int ownNotSerialized;
		internal int ownInternal;
		public int OwnPrivate { get { return ownPrivate; } set { ownPrivate = value; } }
	}

	public class SkippedKinds : MonoBehaviour
	{
		public short small;
		public long large;
		public uint unsigned;
		public char letter;
		public sbyte tiny;
		public Plain plain;
		public ShortEnum shortEnum;
		public double precise;
		public Tone tone;
		public Level level;
		public int last;
	}

	public enum ShortEnum : short { A, B }
	public enum Tone : byte { Low, High }
	public enum Level { Zero, One, Two }
	public struct Plain { public int x; }

	// Two classes in turn: a field of the walked class's own type is never
	// stored, so a chain alternates.
	[Serializable]
	public class Chain
	{
		public int value;
		public ChainLink next;
		public Inner inner;
		public int after;
		public Chain self;
	}

	[Serializable]
	public class ChainLink
	{
		public int value;
		public Chain next;
		public Inner inner;
		public int after;
	}

	[Serializable]
	public class Inner
	{
		public int depthValue;
	}

	public class DepthFields : MonoBehaviour
	{
		public Chain chain;
	}

	[Serializable]
	public class Item
	{
		public int id;
		public string name;
	}

	public class CollectionFields : MonoBehaviour
	{
		public List<int> numbers;
		public string[] words;
		public List<Item> items;
		public Item[] itemArray;
		public bool[] switches;
		public byte[] raw;
		public Vector3[] points;
		public Color32[] colours;
		public LayerMask[] masks;
		public Transform[] targets;
		public Level[] levels;
		public double[] skipped;
		public int[][] jagged;
		public List<List<int>> nested;
		public string text;
		public Item single;
		public Vector3 position;
		public Quaternion rotation;
		public Matrix4x4 matrix;
		public Rect area;
		public Color tint;
		public Color32 packed;
		public LayerMask mask;
		public Vector2 flat;
		public Vector4 wide;
		public Camera view;

		public void FillList()
		{
			numbers = new List<int>(8);
			numbers.Add(7);
			numbers.Add(8);
			numbers.Add(9);
		}
	}

	public class CameraReference : MonoBehaviour
	{
		public Camera view;
		public Camera[] views;
	}

	// A script with twenty stored fields, for the read benchmark.
	public class TwentyFields : MonoBehaviour
	{
		public int a0, a1, a2, a3, a4;
		public float b0, b1, b2, b3, b4;
		public Vector3 c0, c1, c2, c3, c4;
		public bool d0, d1, d2, d3, d4;
	}
}

namespace KorvoTests
{
	// A script class that no script asset of the player data names.
	public class AddedByType : MonoBehaviour
	{
	}

	public static class GameObjects
	{
		public static GameObject Make(string name)
		{
			return new GameObject(name);
		}
	}
}
