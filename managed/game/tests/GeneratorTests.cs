using System;
using KorvoEngine;

namespace KorvoEngineTests
{
	public class GeneratorTests
	{
		// Sums of the first million outputs per seed. Tests/Game checks these
		// very lines against the C++ library's MT19937, so the two agree.
		public static readonly uint[] ChecksumSeeds = { 0u, 1u, 42u, 5489u, 19650218u, 4294967295u };
		public static readonly ulong[] Checksums = {
			2147988759967286ul, 2147769464611481ul, 2148248357402041ul,
			2147597418388817ul, 2146988696159749ul, 2144849906449819ul
		};

		public void TestReferenceOutputs()
		{
			CMersenneTwister g = new CMersenneTwister(5489u);
			Check.Equal(3499211612u, g.NextWord(), "first output of seed 5489");
			for (int i = 2; i < 10000; i++) g.NextWord();
			Check.Equal(4123659995u, g.NextWord(), "10 000th output of seed 5489");
			CMersenneTwister keyed = new CMersenneTwister(new uint[] { 0x123u, 0x234u, 0x345u, 0x456u });
			Check.Equal(1067595299u, keyed.NextWord(), "first output of the key {0x123, 0x234, 0x345, 0x456}");
			keyed.Initialize(5489u);
			Check.Equal(3499211612u, keyed.NextWord(), "re-seeded with 5489");
		}

		public void TestMillionOutputChecksums()
		{
			for (int s = 0; s < ChecksumSeeds.Length; s++)
			{
				CMersenneTwister g = new CMersenneTwister(ChecksumSeeds[s]);
				ulong sum = 0;
				for (int i = 0; i < 1000000; i++) sum += g.NextWord();
				Check.Equal(Checksums[s], sum, "sum of a million outputs of seed " + ChecksumSeeds[s]);
			}
		}

		public void TestRanges()
		{
			CMersenneTwister a = new CMersenneTwister(7u), b = new CMersenneTwister(7u);
			for (int i = 0; i < 200; i++)
				Check.Equal(a.Next(1, 3), b.Next(3, 1), "Next(3, 1) draws as Next(1, 3)");
			bool[] seen = new bool[5];
			bool negative = false, positive = false, minusOne = false, zero = false;
			for (int i = 0; i < 2000; i++)
			{
				Check.Equal(5, a.Next(5, 5), "Next(5, 5)");
				int v = a.Next(4);
				Check.True(v >= 0 && v <= 4, "Next(4) gave " + v);
				seen[v] = true;
				int w = a.Next(0, -1);
				Check.True(w == -1 || w == 0, "Next(0, -1) gave " + w);
				minusOne |= w == -1;
				zero |= w == 0;
				int x = a.Next(Int32.MinValue, Int32.MaxValue);
				negative |= x < 0;
				positive |= x > 0;
				int plain = a.Next();
				Check.True(plain >= 0, "Next() is never negative");
				double d = a.NextDouble();
				Check.True(d >= 0 && d < 1, "NextDouble in [0, 1)");
				double p = a.NextDoublePositive();
				Check.True(p > 0 && p < 1, "NextDoublePositive in (0, 1)");
				double e = a.NextDouble53();
				Check.True(e >= 0 && e < 1, "NextDouble53 in [0, 1)");
			}
			for (int v = 0; v <= 4; v++) Check.True(seen[v], "Next(4) reaches " + v);
			Check.True(minusOne && zero, "Next(0, -1) keeps its swap rule and reaches -1 and 0");
			Check.True(negative && positive, "the full int range reaches both signs");
			Check.Equal(Int32.MaxValue, CMersenneTwister.MaxValue, "MaxValue");
		}

		public void TestDefaultConstructorTakesTheFixedSeed()
		{
			string seed = Environment.GetEnvironmentVariable("KORVO_SEED");
			if (String.IsNullOrEmpty(seed)) return; // a run without --seed draws from the clock
			CMersenneTwister expected = new CMersenneTwister(UInt32.Parse(seed));
			CMersenneTwister made = new CMersenneTwister();
			for (int i = 0; i < 10; i++) Check.Equal(expected.NextWord(), made.NextWord(), "output " + i + " of the default seed");
		}
	}
}
