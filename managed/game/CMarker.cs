using KorvoEngine;

// Tags an object for the scenes; it does nothing.
public class CMarker : MonoBehaviour
{
}
