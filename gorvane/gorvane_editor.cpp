#include "gorvane/gorvane_editor.h"

#include <cstring>

#include "core/bounded_text.h"
#include "gorvane/gorvane.h"
#include "gorvane/gorvane_editor_layout.h"
#include "gorvane/gorvane_parameter_index.h"

namespace gl = gorvane_layout;
namespace gp = gorvane_param;

namespace {

// The toolkit's stock face table; the cabinet labels use entry 5.
void installFontTable() {
  static const FontTableEntry kFaces[kNumStandardFonts] = {
      {"Arial", 12, FontGeneric::kSans}, {"Arial", 18, FontGeneric::kSans}, {"Arial", 14, FontGeneric::kSans},
      {"Arial", 12, FontGeneric::kSans}, {"Arial", 11, FontGeneric::kSans}, {"Arial", 10, FontGeneric::kSans},
      {"Arial", 9, FontGeneric::kSans},  {"Symbol", 13, FontGeneric::kSymbol},
  };
  for (int i = 0; i < kNumStandardFonts; ++i) setFontTableEntry(i, kFaces[i]);
}

}  // namespace

SDEditor::SDEditor(Gorvane* effect) : SDEditorBase(effect, kTagBound), gorvane_(effect) {
  for (auto& name : cabNames_) std::strcpy(name, kGorvaneEmptyCab);
  if (gorvane_) {
    gorvane_->attachEditor(this);
    gorvane_->attachLoadRoute(this);
  }
}

SDEditor::~SDEditor() {
  // The frame's controls call back into this object: close while it is whole.
  // The effect deletes this from its base's destructor, when its own
  // members are gone: nothing of it may be touched here.
  if (frame) close();
}

void SDEditor::clearControls() {
  for (CControl*& c : built_) c = nullptr;
  for (CLabel*& l : cabLabels_) l = nullptr;
}

bool SDEditor::open(void* ptr) {
  SDEditorBase::open(ptr);
  installFontTable();
  // Held locally: the editor's frame reference is set last, so nothing
  // refreshes a half-built window.
  auto* f = new CFrame(CRect(0, 0, rect.right, rect.bottom), ptr, this);
  f->setBackground(background);

  CBitmap* images[gl::kVolumeKnobPng + 1] = {};
  auto image = [&images](int id) {
    if (!images[id]) images[id] = new CBitmap(id);
    return images[id];
  };
  for (int i = 0; i < kControlCount; ++i) {
    const gl::Control& c = gl::kControls[i];
    CBitmap* b = image(c.image);
    CControl* made = nullptr;
    switch (c.kind) {
      case gl::Kind::kKnob: {
        const int frames = gl::imageSize(c.image).images;
        made = new CAnimKnob(c.rect, this, c.tag, frames, b->getHeight() / frames, b, CPoint(0, 0));
        break;
      }
      case gl::Kind::kOnOff:
        made = new COnOffButton(c.rect, this, c.tag, b);
        break;
      case gl::Kind::kLoad:
        made = new CKickButton(c.rect, this, c.tag, b->getHeight() / 2, b, CPoint(0, 0));
        break;
    }
    if (c.kind != gl::Kind::kLoad) made->setValue(effect->getParameter(c.tag));
    f->addView(made);
    built_[i] = made;
    bindControl(c.tag, made);
  }
  // One label per cabinet for as long as the window exists; the refreshes
  // below and later ones set its text.
  for (int cab = 0; cab < kCabinets; ++cab) {
    auto* label = new CLabel(gl::kCabLabels[cab], nullptr);
    label->setFont(gl::kCabLabelFont);
    label->setFontColor(gl::kCabLabelColor);
    f->addView(label);
    cabLabels_[cab] = label;
  }
  for (CBitmap* b : images)
    if (b) b->forget();
  frame = f;

  // Not automated: the host need not hear of these.
  effect->setParameter(gp::kEditorOpen, 1.0f);
  effect->setParameter(gp::kCabRefresh1, 1.0f);
  effect->setParameter(gp::kCabRefresh2, 1.0f);
  return true;
}

void SDEditor::noteParameter(VstInt32 index, float /*value*/) {
  if ((index != gp::kCabRefresh1 && index != gp::kCabRefresh2) || !gorvane_) return;
  const int cab = index - gp::kCabRefresh1;
  // The effect calls with its lock held, right after writing the name.
  std::lock_guard<std::mutex> lock(namesMutex_);
  copyBounded(cabNames_[cab], CLabel::kTextSize, gorvane_->cabNameText(cab), kGorvaneCabNameField);
}

void SDEditor::showCabName(int cab) {
  CLabel* label = cabLabels_[cab];
  if (!label) return;
  char name[CLabel::kTextSize];
  {
    std::lock_guard<std::mutex> lock(namesMutex_);
    std::memcpy(name, cabNames_[cab], sizeof name);
  }
  label->setText(name);
}

void SDEditor::refreshParameter(VstInt32 index, float value) {
  if (index == kDeferredLoad) {
    // Outside every call of the effect: the dialog may take its time.
    const int cab = value > 0.5f ? 1 : 0;
    if (gorvane_) gorvane_->chooseCabFile(cab);
    return;
  }
  if (!frame) return;
  if (index == gp::kCabRefresh1 || index == gp::kCabRefresh2) {
    showCabName(index - gp::kCabRefresh1);
    return;
  }
  SDEditorBase::refreshParameter(index, value);  // the control of a tag 0..29
}

bool SDEditor::queueLoad(int cab) {
  if (!frame || cab < 0 || cab >= kCabinets) return false;
  postToIdle(kDeferredLoad, static_cast<float>(cab));
  return true;
}
