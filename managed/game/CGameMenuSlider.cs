using System.Collections;
using KorvoEngine;
using KorvoToolkit;

// An option slider of the in-game menu: as CMenuSlider, but every change
// of value applies (volumes too), the sensitivity drives both tilt cameras
// and is restored a moment after start-up, and every slider fades.
public class CGameMenuSlider : MonoBehaviour
{
	public Component m_Spare;
	public AudioSource m_GameMusic;
	public AudioSource m_MenuMusic;
	public AudioSource m_EffectSource;
	public CTiltCamera m_TiltCamera;
	public CTiltCamera m_TiltCamera2;
	public Component m_Spare2;
	public Component m_Spare3;
	public Component m_FadePart;
	public int m_Kind;
	public bool m_SpareFlag;

	public const float ShiftScale = 3.5F;
	public const float SecondShiftX = 0.8F;
	public const float SecondShiftY = 0.4F;

	void Start()
	{
		IUIObject control = (IUIObject)GetComponent(typeof(UIControl));
		control.AddValueChangedDelegate(OnValueChanged);
		GameObject music = GameObject.Find(CMenuLiterals.GameMenuMusicName);
		m_MenuMusic = music != null ? music.GetComponent("AudioSource") as AudioSource : null;
		m_TiltCamera = TiltOf(CMenuLiterals.CameraName);
		m_TiltCamera2 = TiltOf(CMenuLiterals.SecondCameraName);
		RunCoroutine(RestoreLater());
	}

	static CTiltCamera TiltOf(string objectName)
	{
		GameObject o = GameObject.Find(objectName);
		return o != null ? o.GetComponent(typeof(CTiltCamera)) as CTiltCamera : null;
	}

	public IEnumerator RestoreLater()
	{
		yield return new WaitForSeconds(0.0001F);
		if (m_Kind == 2)
			((UISlider)GetComponent(typeof(UISlider))).Value = PlayerPrefs.GetFloat(CMenuLiterals.SensitivityKey, 0F);
	}

	public void SetVisible(bool visible) { CMenuControlFades.SetVisible(transform, visible); }
	public void FadeIn() { CMenuControlFades.Fade(this, m_FadePart, new Color(1F, 1F, 1F, 1F)); }
	public void FadeOut() { CMenuControlFades.Fade(this, m_FadePart, new Color(0F, 0F, 0F, 0F)); }

	public void OnValueChanged(IUIObject control)
	{
		float v = ((UISlider)control).Value;
		if (m_Kind == 2)
		{
			if (m_TiltCamera != null)
			{
				m_TiltCamera.m_ShiftScaleX = v * ShiftScale;
				m_TiltCamera.m_ShiftScaleY = v * ShiftScale;
			}
			if (m_TiltCamera2 != null)
			{
				m_TiltCamera2.m_ShiftScaleX = v * SecondShiftX;
				m_TiltCamera2.m_ShiftScaleY = v * SecondShiftY;
			}
			return;
		}
		CMenuVolumes.Apply(m_Kind, v, m_GameMusic, m_MenuMusic, m_EffectSource);
	}
}
