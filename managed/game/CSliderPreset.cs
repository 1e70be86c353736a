using KorvoEngine;
using KorvoToolkit;

// Gives the slider on its object the value set in the scene, and a clamped setter.
public class CSliderPreset : MonoBehaviour
{
	public UISlider m_Slider;
	public float m_Value;

	public float Value { get { return m_Value; } set { m_Value = value; } }

	void Start()
	{
		// A component of another class fails the cast, as it should.
		m_Slider = (UISlider)GetComponent(typeof(UISlider));
		m_Slider.Value = m_Value;
	}

	public void SetValue(float v)
	{
		if (v < 0F)
			v = 0F;
		if (v > 1F)
			v = 1F;
		m_Slider.Value = v;
	}

	void Update()
	{
	}
}
