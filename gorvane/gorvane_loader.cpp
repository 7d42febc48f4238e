// Gorvane's cabinet loading and the cabinet refresh.
#include <cstring>

#include "gorvane/gorvane.h"

namespace gp = gorvane_param;

void Gorvane::loadImpulse(int /*cab*/) {}

void Gorvane::refreshCab(int cab) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  if (cab < 0 || cab >= kGorvaneCabinets) return;
  const int index = gp::kCabRefresh1 + cab;
  paramValue[index] = 1.0f;
  *programField(programs[curProgram], index) = 1.0f;
  requestCabRefresh(cab);
  if (std::strcmp(cabName[cab], kGorvaneEmptyCab) == 0) loaded[cab] = 0;
}
