using System;
using KorvoEngine;

// Three settings a scene may store beside the effects; nothing reads them.
[Serializable]
public class EffectSettingsHolder : MonoBehaviour
{
	public int firstSetting;
	public int secondSetting;
	public int thirdSetting;

	public EffectSettingsHolder()
	{
	}

	public virtual void Main()
	{
	}
}
