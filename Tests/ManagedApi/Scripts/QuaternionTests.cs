using KorvoEngine;

namespace KorvoApiTests
{
	public static class QuaternionTests
	{
		static Quaternion Negated(Quaternion q) { return new Quaternion(-q.x, -q.y, -q.z, -q.w); }

		public static void TestIdentityAndRotation()
		{
			Quaternion q = new Quaternion(0.1F, 0.2F, 0.3F, 0.9F);
			Check.Same(q, Quaternion.identity * q, "identity * q");
			Check.Same(new Vector3(1F, 2F, 3F), Quaternion.identity * new Vector3(1F, 2F, 3F), "identity * v");
			Quaternion quarterZ = new Quaternion(0F, 0F, 0.7071068F, 0.7071068F);
			Check.Near(new Vector3(0F, 1F, 0F), quarterZ * new Vector3(1F, 0F, 0F), 1e-6F, "90 degrees about z");
			// Not normalised first: half a turn about z with a doubled quaternion.
			Check.Same(new Vector3(-1F, 0F, 0F), new Quaternion(0F, 0F, 1F, 0F) * new Vector3(1F, 0F, 0F), "half turn");
			Check.Same(new Vector3(-7F, 0F, 0F), new Quaternion(0F, 0F, 2F, 0F) * new Vector3(1F, 0F, 0F), "unnormalised rotation");
		}

		// q and -q are the same rotation: they rotate alike and interpolate
		// alike (shorter arc), but compare unequal and invert with opposite signs.
		public static void TestQAndMinusQ()
		{
			Quaternion q = Quaternion.AngleAxis(60F, new Vector3(1F, 2F, 3F));
			Quaternion m = Negated(q);
			Vector3 p = new Vector3(0.3F, -2F, 5F);
			Check.Near(q * p, m * p, 1e-5F, "rotate by q and -q");
			Check.True(q != m, "q != -q");
			Quaternion same = q;
			Check.True(!(q != same), "q != q");
			Check.True(!q.Equals(m), "q Equals -q");
			Check.True(new Quaternion(0F, 0F, 0F, 1F) != new Quaternion(0F, 0F, 0F, -1F), "identity != -identity");
			Check.Same(-1F, Quaternion.DotProduct(Quaternion.identity, new Quaternion(0F, 0F, 0F, -1F)), "dot of q and -q");
			Quaternion inverse = Quaternion.Inverse(m);
			Check.Same(new Quaternion(q.x, q.y, q.z, -q.w), inverse, "Inverse of -q");
			Quaternion viaQ = Quaternion.Slerp(Quaternion.identity, q, 0.5F);
			Quaternion viaM = Quaternion.Slerp(Quaternion.identity, m, 0.5F);
			Check.Near(viaQ * p, viaM * p, 1e-5F, "Slerp towards q and -q takes the shorter arc");
			Quaternion lerpQ = Quaternion.Lerp(Quaternion.identity, q, 0.5F);
			Quaternion lerpM = Quaternion.Lerp(Quaternion.identity, m, 0.5F);
			Check.Near(lerpQ * p, lerpM * p, 1e-5F, "Lerp towards q and -q takes the shorter arc");
			Quaternion nan = new Quaternion(float.NaN, 0F, 0F, 1F);
			Quaternion nan2 = nan;
			Check.True(nan.Equals(nan2) && !(nan != nan2), "NaN: Equals true, != false");
		}

		public static void TestInverseIsTheConjugate()
		{
			// Only the sign bits change: no division by the squared length.
			float zero = 0F;
			Check.Same(new Quaternion(-zero, -zero, -zero, 2F), Quaternion.Inverse(new Quaternion(0F, 0F, 0F, 2F)), "(0, 0, 0, 2)");
			Check.Same(new Quaternion(-1F, -2F, -3F, 4F), Quaternion.Inverse(new Quaternion(1F, 2F, 3F, 4F)), "(1, 2, 3, 4)");
		}

		public static void TestAngleAxisAndEuler()
		{
			Quaternion a = Quaternion.AngleAxis(90F, new Vector3(0F, 2F, 0F));
			Check.Same(Quaternion.AngleAxis(90F, new Vector3(0F, 1F, 0F)), a, "axis length does not matter");
			Check.Near(0.70710677F, a.y, 1e-6F, "quarter turn y");
			Check.Same(Quaternion.identity, Quaternion.AngleAxis(90F, new Vector3(0F, 1e-7F, 0F)), "zero axis");
			Check.Same(Quaternion.identity, Quaternion.Euler(0F, 0F, 0F), "Euler zero");
			Quaternion quarterX = Quaternion.Euler(90F, 0F, 0F);
			Check.Near(0.70710677F, quarterX.x, 1e-6F, "Euler quarter turn x");
			Check.Near(0.70710677F, quarterX.w, 1e-6F, "Euler quarter turn w");
			Check.Near(new Vector3(0F, 90F, 0F), Quaternion.Euler(new Vector3(0F, 90F, 0F)).eulerDegrees, 1e-3F, "round trip");
			// About z first, then x, then y.
			Quaternion composed = Quaternion.AngleAxis(30F, Vector3.axisY) * Quaternion.AngleAxis(20F, Vector3.axisX) *
				Quaternion.AngleAxis(10F, Vector3.axisZ);
			Vector3 p = new Vector3(1F, 2F, 3F);
			Check.Near(composed * p, Quaternion.Euler(20F, 30F, 10F) * p, 1e-5F, "Euler order y x z");
			Quaternion set = new Quaternion();
			set.eulerDegrees = new Vector3(20F, 30F, 10F);
			Check.Same(Quaternion.Euler(20F, 30F, 10F), set, "set_eulerDegrees");
			// A quaternion too short to normalise counts as the identity.
			Check.Near(Vector3.zero, new Quaternion(0F, 0F, 0F, 0F).eulerDegrees, 0F, "zero quaternion to Euler");
		}

		public static void TestFromToAndLookRotationFallbacks()
		{
			Check.Same(Quaternion.identity, Quaternion.FromToRotation(Vector3.zero, Vector3.axisX), "from zero");
			Check.Same(Quaternion.identity, Quaternion.FromToRotation(Vector3.axisX, new Vector3(0F, 1e-6F, 0F)), "to tiny");
			Quaternion f = Quaternion.FromToRotation(new Vector3(2F, 0F, 0F), new Vector3(0F, 3F, 0F));
			Check.Near(Vector3.axisY, f * Vector3.axisX, 1e-6F, "from-to turns x onto y");
			Quaternion assigned = new Quaternion();
			assigned.AssignFromToRotation(new Vector3(2F, 0F, 0F), new Vector3(0F, 3F, 0F));
			Check.Same(f, assigned, "AssignFromToRotation");

			Quaternion look = Quaternion.LookRotation(new Vector3(1F, 0F, 0F));
			Check.Near(Vector3.axisX, look * Vector3.axisZ, 1e-6F, "look along x");
			Check.Near(Vector3.axisY, look * Vector3.axisY, 1e-6F, "look keeps up");
			// Forward parallel to up: the look rotation fails; the fallback turns z onto forward.
			Quaternion up = Quaternion.LookRotation(new Vector3(0F, 5F, 0F));
			Check.Near(Vector3.axisY, up * Vector3.axisZ, 1e-6F, "look along up");
			Check.Same(Quaternion.identity, Quaternion.LookRotation(Vector3.zero), "zero forward");
		}

		public static void TestInterpolationsClamp()
		{
			Quaternion a = Quaternion.AngleAxis(10F, Vector3.axisX);
			Quaternion b = Quaternion.AngleAxis(80F, Vector3.axisY);
			Check.Same(Quaternion.Slerp(a, b, 1F), Quaternion.Slerp(a, b, 1.5F), "Slerp 1.5");
			Check.Same(Quaternion.Slerp(a, b, 0F), Quaternion.Slerp(a, b, -1F), "Slerp -1");
			Check.Same(Quaternion.Lerp(a, b, 1F), Quaternion.Lerp(a, b, 1.5F), "Lerp 1.5");
			Check.Same(Quaternion.Lerp(a, b, 0F), Quaternion.Lerp(a, b, -1F), "Lerp -1");
			Check.Near(1F, Quaternion.DotProduct(Quaternion.Slerp(a, b, 1F), b), 1e-6F, "Slerp 1 reaches b");
		}

		public static void TestHashAndText()
		{
			Check.Equal(0x3F800000 >> 1, Quaternion.identity.GetHashCode(), "identity hash");
			Check.Equal("(0.0, 0.0, 0.0, 1.0)", Quaternion.identity.ToString(), "text");
		}
	}
}
