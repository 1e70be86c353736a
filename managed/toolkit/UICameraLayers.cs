using KorvoEngine;

namespace KorvoToolkit
{
	// Enters its object's camera in the toolkit's camera table with the
	// layers it draws (m_Layers, the same mask as the camera's culling mask),
	// from Awake until it is disabled or destroyed.
	public class UICameraLayers : MonoBehaviour
	{
		public int m_Layers = -1;

		void Awake() { Enter(); }
		void OnEnable() { Enter(); }

		void OnDisable()
		{
			UIManager.RemoveCamera(camera);
		}

		void Enter()
		{
			UIManager.Ensure();
			UIManager.AddCamera(camera, m_Layers);
		}
	}
}
