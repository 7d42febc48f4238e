// A knob or pot position from outside its contract (host automation, a
// foreign chunk) into 0..1. NaN goes to 0 (the comparisons fail for it), so a
// cached design can never be keyed on a NaN; finite values in range pass
// unchanged, so blocks keep their exact behaviour there.
#pragma once

inline double clampUnit(double x) {
  if (!(x >= 0.0)) return 0.0;
  return x <= 1.0 ? x : 1.0;
}
