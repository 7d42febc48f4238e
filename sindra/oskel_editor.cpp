#include "sindra/oskel_editor.h"

#include "sindra/oskel.h"
#include "sindra/oskel_editor_layout.h"
#include "sindra/oskel_parameters.h"

namespace ol = oskel_layout;
namespace op = oskel_param;

SDEditor::SDEditor(Oskel* effect) : SDEditorBase(effect, kTagBound) {
  if (effect) effect->attachEditor(&link_);
}

SDEditor::~SDEditor() {
  // The frame's controls call back into this object: close while it is whole.
  if (frame) close();
}

void SDEditor::clearControls() {
  for (CAnimKnob** k : {&inputControl, &driveControl, &lowControl, &midControl, &highControl, &volumeControl,
                        &powerAmpControl, &presenceControl, &resonanceControl})
    *k = nullptr;
  channelSwitch = nullptr;
  modeSwitch = nullptr;
  stereoButton = nullptr;
  oversamplingSwitch = nullptr;
}

CAnimKnob** SDEditor::knobMember(int tag) {
  switch (tag) {
    case op::kInput: return &inputControl;
    case op::kDrive: return &driveControl;
    case op::kLow: return &lowControl;
    case op::kMid: return &midControl;
    case op::kHigh: return &highControl;
    case op::kPresence: return &presenceControl;
    case op::kPowerAmp: return &powerAmpControl;
    case op::kResonance: return &resonanceControl;
    case op::kVolume: return &volumeControl;
    default: return nullptr;
  }
}

bool SDEditor::open(void* ptr) {
  SDEditorBase::open(ptr);
  // Held locally: the editor's frame reference is set last, so nothing
  // refreshes a half-built window.
  auto* f = new CFrame(CRect(0, 0, rect.right, rect.bottom), ptr, this);
  f->setBackground(background);

  CBitmap* images[ol::kKnobPng + 1] = {};
  images[ol::kKnobPng] = new CBitmap(ol::kKnobPng);
  auto add = [&](CControl* c, int tag) {
    c->setValue(effect->getParameter(tag));
    f->addView(c);
    bindControl(tag, c);
  };
  for (const ol::Knob& k : ol::kKnobs) {
    auto* knob = new CAnimKnob(ol::knobRect(k), this, k.tag, ol::kKnobFrames, ol::kKnobSize, images[ol::kKnobPng],
                               CPoint(0, 0));
    if (CAnimKnob** member = knobMember(k.tag)) *member = knob;
    add(knob, k.tag);
  }

  for (int id : ol::kImageLoadOrder)
    if (!images[id]) images[id] = new CBitmap(id);
  for (const ol::Switch& s : ol::kSwitches) {
    CBitmap* image = images[s.image];
    switch (s.kind) {
      case ol::SwitchKind::kVertical: {
        auto* v = new CVerticalSwitch(s.rect, this, s.tag, s.positions, s.imageHeight, s.positions, image, CPoint(0, 0));
        (s.tag == op::kChannel ? channelSwitch : modeSwitch) = v;
        add(v, s.tag);
        break;
      }
      case ol::SwitchKind::kOnOff:
        stereoButton = new COnOffButton(s.rect, this, s.tag, image);
        add(stereoButton, s.tag);
        break;
      case ol::SwitchKind::kHorizontal:
        oversamplingSwitch =
            new CHorizontalSwitch(s.rect, this, s.tag, s.positions, s.imageHeight, s.positions, image, CPoint(0, 0));
        add(oversamplingSwitch, s.tag);
        break;
    }
  }

  for (CBitmap* b : images)
    if (b) b->forget();
  frame = f;
  return true;
}
