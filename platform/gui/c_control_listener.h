// Receives the user's changes of a control. Called on the UI thread, from
// inside the control's pointer handling.
#pragma once

class CControl;
class CDrawContext;

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
  virtual long controlModifierClicked(CDrawContext* /*context*/, CControl* /*control*/, long /*button*/) {
    return 0;
  }
};
