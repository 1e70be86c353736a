using KorvoEngine;

// On the shadow camera: brackets each of its renders with the shadow's layer swap.
public class CShadowCameraHook : MonoBehaviour
{
	CProjectedShadow Shadow()
	{
		Transform mount = transform.parent;
		return mount != null ? mount.GetComponent(typeof(CProjectedShadow)) as CProjectedShadow : null;
	}

	void OnPreCull()
	{
		Shadow().BeginShadowRender();
	}

	void OnPostRender()
	{
		Shadow().EndShadowRender();
	}
}
