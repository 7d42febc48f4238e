// What Oskel asks of its editor: refresh the control of an index after a
// parameter change. The editor implements it and attaches itself
// (Oskel::attachEditor); until one is attached the effect tells nobody.
// Called from whatever thread calls Oskel::setParameter.
#pragma once

#include "platform/vst2/vst_abi.h"

class OskelEditorLink {
 public:
  virtual ~OskelEditorLink() = default;
  virtual void setParameter(VstInt32 index, float value) = 0;
};
