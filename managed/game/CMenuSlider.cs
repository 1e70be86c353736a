using KorvoEngine;
using KorvoToolkit;

// An option slider of the main menu: music volume (kind 0), effects volume
// (1) or tilt sensitivity (2). Volumes apply on the slider's press and move
// events, the sensitivity on its value-changed event; the sensitivity is
// restored from the preferences at start-up and its slider never fades.
public class CMenuSlider : MonoBehaviour
{
	public Transform m_Handle;
	public AudioSource m_GameMusic;
	public AudioSource m_MenuMusic;
	public AudioSource m_EffectSource;
	public CTiltCamera m_TiltCamera;
	public string m_HandleName;
	public string m_TrackName;
	public Component m_FadePart;
	public Component m_Spare;
	public int m_Kind;
	public int m_SpareValue;

	public const float ShiftScale = 4.5F;

	// Both start-up steps run at Start, so that a slider added by a script
	// takes the kind and part names it is given first.
	void Start()
	{
		TakeControl();
		TakeParts();
	}

	void TakeControl()
	{
		IUIObject control = (IUIObject)GetComponent(typeof(UIControl));
		control.AddValueChangedDelegate(OnValueChanged);
		control.AddInputDelegate(OnInput);
		TakeSources();
		GameObject camera = GameObject.Find(CMenuLiterals.CameraName);
		m_TiltCamera = camera != null ? camera.GetComponent(typeof(CTiltCamera)) as CTiltCamera : null;
		if (m_Kind == 2)
		{
			UISlider slider = GetComponent(typeof(UISlider)) as UISlider;
			slider.Value = PlayerPrefs.GetFloat(CMenuLiterals.SensitivityKey, 0F);
			Debug.ReportInfo(CMenuLiterals.SensitivityLog + slider.Value);
		}
	}

	// The slider's two built parts: shadows off, the handle a step nearer
	// the camera with a unit box, and the sources again by kind.
	void TakeParts()
	{
		m_GameMusic = null;
		m_MenuMusic = null;
		m_EffectSource = null;
		GameObject handle = m_HandleName == null ? null : GameObject.Find(m_HandleName);
		GameObject track = m_TrackName == null ? null : GameObject.Find(m_TrackName);
		foreach (GameObject part in new GameObject[] { handle, track })
		{
			if (part == null || part.renderer == null) continue;
			part.renderer.castShadows = false;
			part.renderer.receiveShadows = false;
		}
		if (handle == null) return;
		m_Handle = handle.transform;
		m_Handle.localPosition = m_Handle.localPosition + new Vector3(0F, 0F, -1F);
		BoxCollider box = handle.GetComponent(typeof(BoxCollider)) as BoxCollider;
		if (box != null) box.size = Vector3.one;
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (sound == null) return;
		if (m_Kind == 0)
		{
			m_GameMusic = sound.m_GameMusic;
			m_MenuMusic = sound.m_MenuMusic;
		}
		else if (m_Kind == 1)
		{
			m_EffectSource = sound.m_EffectSource;
		}
	}

	void TakeSources()
	{
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (sound == null) return;
		m_GameMusic = sound.m_GameMusic;
		m_MenuMusic = sound.m_MenuMusic;
		m_EffectSource = sound.m_EffectSource;
	}

	public void SetVisible(bool visible) { CMenuControlFades.SetVisible(transform, visible); }

	public void FadeIn()
	{
		if (name != CMenuLiterals.SensitivityKey) CMenuControlFades.Fade(this, m_FadePart, new Color(1F, 1F, 1F, 1F));
	}

	public void FadeOut()
	{
		if (name != CMenuLiterals.SensitivityKey) CMenuControlFades.Fade(this, m_FadePart, new Color(0F, 0F, 0F, 0F));
	}

	public void OnInput(UIPointer pointer)
	{
		if (pointer.evt != UIPointerEvent.Press && pointer.evt != UIPointerEvent.Move) return;
		Transform hit = pointer.hitInfo.transform;
		if (hit == null || hit.parent == null) return;
		UISlider slider = hit.parent.GetComponent("UISlider") as UISlider;
		if (slider == null) return;
		CMenuVolumes.Apply(m_Kind, slider.Value, m_GameMusic, m_MenuMusic, m_EffectSource);
	}

	public void OnValueChanged(IUIObject control)
	{
		if (m_Kind != 2 || m_TiltCamera == null) return;
		float v = ((UISlider)control).Value;
		m_TiltCamera.m_ShiftScaleX = v * ShiftScale;
		m_TiltCamera.m_ShiftScaleY = v * ShiftScale;
	}
}

// A volume slider's value reaching the sound player and its sources.
public static class CMenuVolumes
{
	public static void Apply(int kind, float value, AudioSource gameMusic, AudioSource menuMusic, AudioSource effects)
	{
		CSoundPlayer sound = CSoundPlayer.Instance;
		if (kind == 0)
		{
			sound.m_MusicVolume = value;
			if (gameMusic != null) gameMusic.volume = value;
			if (menuMusic != null) menuMusic.volume = value;
		}
		else if (kind == 1)
		{
			sound.m_EffectsVolume = value;
			if (effects != null) effects.volume = value;
			CSoundPlayer shared = CModeController.s_SoundPlayer;
			if (shared != null) shared.SyncVolumes();
		}
	}
}
