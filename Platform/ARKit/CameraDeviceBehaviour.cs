using KorvoEngine;

// The device camera's controls: the torch, continuous auto-focus and the
// focus mode, each passed to the kit's camera device.
public class CameraDeviceBehaviour : MonoBehaviour
{
	public enum FocusMode { Normal = 0, TriggerAuto = 1, ContinuousAuto = 2, Infinity = 3, Macro = 4 }

	public bool SetFlashTorchMode(bool on)
	{
		return ARKitNative.cameraDeviceSetFlashTorchMode(on ? 1 : 0) != 0;
	}

	public bool StartAutoFocus()
	{
		return ARKitNative.cameraDeviceStartAutoFocus() != 0;
	}

	public bool StopAutoFocus()
	{
		return ARKitNative.cameraDeviceStopAutoFocus() != 0;
	}

	public bool SetFocusMode(FocusMode mode)
	{
		return ARKitNative.cameraDeviceSetAutoFocusMode((int)mode) != 0;
	}
}
