/*
 * Answers the framework's autorotation question and follows its rotations. A requested orientation
 * other than 5 admits only itself. With 5, any enabled orientation is admitted and stored as the
 * pending autorotation. willRotate records the new orientation. didRotate hands it to the engine
 * and rebuilds the GL surface when portrait and landscape swap or a movie was playing.
 */
#include "Classes/KorvoViewController.h"

#include "Classes/AppController.h"
#include "Classes/OrientationTables.h"

bool KorvoViewController::shouldAutorotateToInterfaceOrientation(int interfaceOrientation) {
  int mask = 0;
  const int o = ToScreenOrientationMask(interfaceOrientation, &mask);
  AppShellEngine& engine = m_Shell.GetEngine();
  const int requested = engine.GetScreenOrientation();
  if (requested != 5) return requested == o;
  if (!engine.IsOrientationEnabled(mask)) return false;
  m_Shell.SetPendingAutorotation(o);
  // With the framework's autorotation off the shell turns the view itself
  // (CheckOrientationChange), except while a movie plays.
  if (m_Shell.IsMoviePlaying() || engine.GetUseOSAutorotation()) return true;
  return !m_Shell.IsOSAutorotationOff();
}

void KorvoViewController::willRotateToInterfaceOrientation(int interfaceOrientation, double) {
  m_Shell.SetShellOrientation(ToScreenOrientationMask(interfaceOrientation, nullptr));
}

void KorvoViewController::didRotateFromInterfaceOrientation(int fromOrientation) {
  AppShellEngine& engine = m_Shell.GetEngine();
  engine.RequestScreenOrientation(m_Shell.GetShellOrientation());
  const int from = ToScreenOrientationMask(fromOrientation, nullptr);
  const bool crossed = IsLandscapeOrientation(from) != IsLandscapeOrientation(m_Shell.GetShellOrientation());
  // E.g. a turn from 1 to 3 crosses and rebuilds the surface, while 3 to 4 does not.
  if ((crossed || m_Shell.IsMoviePlaying()) && m_Shell.IsGLViewCreated()) {
    m_Shell.DestroySurfaceWithContext();
    if (shell::UIView* view = GetView()) m_Shell.ResizeGLSurface(*view);
  }
  m_Shell.SetMoviePlayingFlag(false);
}
