using System;

// The game's own pseudo-random generator: the 32-bit Mersenne Twister
// (MT19937) with its one-word and key-array seeding and its tempered output.
// The board, the match rules and the tiles draw from the colour manager's
// instance; the engine's random API is not used for those draws.
public class CMersenneTwister
{
	const int N = 624;
	const int M = 397;
	const uint UpperMask = 0x80000000u;
	const uint LowerMask = 0x7FFFFFFFu;

	uint[] m_Matrix;
	uint[] m_Words;
	int m_Index;

	// Seeded with the millisecond of the local clock, or with the number the
	// player's --seed option put in the environment (so test runs repeat).
	public CMersenneTwister()
	{
		Allocate();
		SeedFromWord(DefaultSeed());
	}

	public CMersenneTwister(uint seed)
	{
		Allocate();
		SeedFromWord(seed);
	}

	public CMersenneTwister(uint[] key)
	{
		Allocate();
		SeedFromKey((uint[])key.Clone(), key.Length);
	}

	void Allocate()
	{
		m_Matrix = new uint[] { 0u, 0x9908B0DFu };
		m_Words = new uint[N];
		m_Index = N + 1;
	}

	static uint DefaultSeed()
	{
		string fixedSeed = Environment.GetEnvironmentVariable(CGameLiterals.SeedVariable);
		uint seed;
		if (!String.IsNullOrEmpty(fixedSeed) && UInt32.TryParse(fixedSeed, out seed))
			return seed;
		return (uint)DateTime.Now.Millisecond;
	}

	public static int MaxValue { get { return Int32.MaxValue; } }

	public void Initialize() { SeedFromWord(DefaultSeed()); }
	public void Initialize(uint seed) { SeedFromWord(seed); }
	public void Initialize(uint[] key) { SeedFromKey((uint[])key.Clone(), key.Length); }

	void SeedFromWord(uint s)
	{
		m_Words[0] = s;
		for (int i = 1; i < N; i++)
		{
			uint previous = m_Words[i - 1];
			m_Words[i] = unchecked(1812433253u * (previous ^ (previous >> 30)) + (uint)i);
		}
		m_Index = N;
	}

	void SeedFromKey(uint[] key, int length)
	{
		SeedFromWord(19650218u);
		if (length <= 0) return; // an empty key leaves the plain seeding
		int i = 1, j = 0;
		unchecked
		{
			for (int k = Math.Max(N, length); k > 0; k--)
			{
				uint previous = m_Words[i - 1];
				m_Words[i] = (m_Words[i] ^ ((previous ^ (previous >> 30)) * 1664525u)) + key[j] + (uint)j;
				i++;
				j++;
				if (i >= N) { m_Words[0] = m_Words[N - 1]; i = 1; }
				if (j >= length) j = 0;
			}
			for (int k = N - 1; k > 0; k--)
			{
				uint previous = m_Words[i - 1];
				m_Words[i] = (m_Words[i] ^ ((previous ^ (previous >> 30)) * 1566083941u)) - (uint)i;
				i++;
				if (i >= N) { m_Words[0] = m_Words[N - 1]; i = 1; }
			}
		}
		m_Words[0] = 0x80000000u;
	}

	public uint NextWord()
	{
		if (m_Index >= N)
		{
			for (int k = 0; k < N; k++)
			{
				uint y = (m_Words[k] & UpperMask) | (m_Words[(k + 1) % N] & LowerMask);
				m_Words[k] = m_Words[(k + M) % N] ^ (y >> 1) ^ m_Matrix[y & 1u];
			}
			m_Index = 0;
		}
		uint t = m_Words[m_Index++];
		t ^= t >> 11;
		t ^= (t << 7) & 0x9D2C5680u;
		t ^= (t << 15) & 0xEFC60000u;
		t ^= t >> 18;
		return t;
	}

	const double TwoToMinus32 = 1.0 / 4294967296.0;

	public int Next() { return (int)(NextWord() >> 1); }

	public int Next(int max) { return Next(0, max); }

	// Every value of min ... max inclusive; the span is computed in double,
	// so the full int range neither overflows nor loses a sign.
	public int Next(int min, int max)
	{
		if (min > max)
		{
			int swap = min;
			min = max;
			max = swap;
		}
		double u = NextWord() * TwoToMinus32;
		return (int)Math.Floor(((double)max - (double)min + 1.0) * u + (double)min);
	}

	public double NextDouble() { return NextWord() * TwoToMinus32; }

	public double NextDouble(bool includeOne)
	{
		return includeOne ? NextWord() * (1.0 / 4294967295.0) : NextDouble();
	}

	public double NextDoublePositive() { return (NextWord() + 0.5) * TwoToMinus32; }

	public float NextSingle() { return (float)NextDouble(); }
	public float NextSingle(bool includeOne) { return (float)NextDouble(includeOne); }
	public float NextSinglePositive() { return (float)NextDoublePositive(); }

	public double NextDouble53()
	{
		uint a = NextWord() >> 5;
		uint b = NextWord() >> 6;
		return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
	}
}
