// How a cabinet load requested through parameter 19 or 20 reaches the one
// thread that may open the modal file dialog: the editor's user-interface
// thread, on its next idle. A host that automates or replays those indices
// calls from its automation or audio thread, where a dialog would block the
// host; and even on the editor's own thread the request arrives inside
// setParameter, under the effect's host lock.
//
// The editor implements this and attaches it (Gorvane::attachLoadRoute).
// Without one there is no user-interface thread and every such request is
// ignored.
#pragma once

class GorvaneLoadRoute {
 public:
  virtual ~GorvaneLoadRoute() = default;
  // Any thread, without waiting or locking: asks the editor to run
  // Gorvane::chooseCabFile(cab) on its user-interface thread at its next
  // idle. Ignored (false) while the window is closed.
  virtual bool queueLoad(int cab) = 0;
};
