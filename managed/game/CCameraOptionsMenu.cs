using System;
using KorvoEngine;

// A menu over the camera picture: a tap opens or closes the row of torch,
// focus and mode buttons; the mode button opens the list of focus modes,
// which stays open until a different mode is chosen (a tap on it, the current
// mode's included, does not close it).
public class CCameraOptionsMenu : MonoBehaviour
{
	public int m_MenuState = 0;
	public bool m_SkipRelease = false;
	public bool m_TorchOn = false;
	public bool m_AutoFocusOn = false;
	public int m_FocusMode = 0;
	public Rect m_Bar;

	CameraDeviceBehaviour Device()
	{
		return GetComponent(typeof(CameraDeviceBehaviour)) as CameraDeviceBehaviour;
	}

	void Start()
	{
		m_Bar = new Rect(0, Screen.height - Screen.height / 5, Screen.width, Screen.height / 5);
	}

	// One frame's pointer: a release toggles the row; the list ignores it.
	public void PointerStep(bool released)
	{
		if (m_SkipRelease)
		{
			m_SkipRelease = false;
			return;
		}
		if (!released)
			return;
		if (m_MenuState == 0)
			m_MenuState = 1;
		else if (m_MenuState == 1)
			m_MenuState = 0;
	}

	void Update()
	{
		PointerStep(Input.GetMouseButtonUp(0));
	}

	static GUIStyle FillingButton()
	{
		GUIStyle style = new GUIStyle(GUI.currentSkin.button);
		style.stretchWidth = true;
		style.stretchHeight = true;
		return style;
	}

	static void SetTextColour(GUIStyle style, Color colour)
	{
		style.normal.textColor = colour;
		style.hover.textColor = colour;
		style.active.textColor = colour;
		style.focused.textColor = colour;
		style.onNormal.textColor = colour;
		style.onHover.textColor = colour;
		style.onActive.textColor = colour;
		style.onFocused.textColor = colour;
	}

	// The row's buttons and the list's choice.
	public void PressTorch()
	{
		m_TorchOn = !m_TorchOn;
		Device().SetFlashTorchMode(m_TorchOn);
		m_MenuState = 0;
		m_SkipRelease = true;
	}

	public void PressFocus()
	{
		if (!m_AutoFocusOn)
			Device().StartAutoFocus();
		else
			Device().StopAutoFocus();
		m_AutoFocusOn = !m_AutoFocusOn;
		m_MenuState = 0;
		m_SkipRelease = true;
	}

	public void PressMode()
	{
		m_MenuState = 2;
		m_SkipRelease = true;
	}

	public void ChooseMode(int chosen)
	{
		if (chosen == m_FocusMode)
			return;
		Device().SetFocusMode((CameraDeviceBehaviour.FocusMode)chosen);
		m_FocusMode = chosen;
		m_MenuState = 0;
		m_SkipRelease = true;
	}

	void OnGUI()
	{
		if (m_MenuState == 1)
		{
			GUIStyle style = FillingButton();
			GUIAutoLayout.BeginFixedArea(m_Bar);
			GUIAutoLayout.BeginRow();
			if (GUIAutoLayout.Button("Torch", style))
				PressTorch();
			if (GUIAutoLayout.Button("Focus", style))
				PressFocus();
			if (GUIAutoLayout.Button("Mode", style))
				PressMode();
			GUIAutoLayout.EndRow();
			GUIAutoLayout.EndFixedArea();
		}
		else if (m_MenuState == 2)
		{
			ChooseMode(ChooseFocusMode(m_FocusMode));
		}
	}

	public static int ChooseFocusMode(int current)
	{
		GUIStyle gray = FillingButton();
		SetTextColour(gray, Color.gray);
		GUIStyle white = new GUIStyle(gray);
		SetTextColour(white, Color.white);
		int result = current;
		GUIAutoLayout.BeginFixedArea(new Rect(0, 0, Screen.width, Screen.height));
		GUIAutoLayout.BeginColumn();
		foreach (CameraDeviceBehaviour.FocusMode mode in Enum.GetValues(typeof(CameraDeviceBehaviour.FocusMode)))
		{
			int value = (int)mode;
			if (value == current)
				GUIAutoLayout.Toggle(true, mode.ToString(), white);
			else if (GUIAutoLayout.Toggle(false, mode.ToString(), gray))
				result = value;
		}
		GUIAutoLayout.EndColumn();
		GUIAutoLayout.EndFixedArea();
		return result;
	}
}
