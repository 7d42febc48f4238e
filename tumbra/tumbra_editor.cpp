// Tumbra's editor: the window build and the refresh of a control and its
// value label after a parameter change. The slot menus are in
// tumbra_editor_menus.cpp.
#include "tumbra/tumbra_editor.h"

#include <cmath>
#include <cstring>

#include "tumbra/tumbra.h"
#include "tumbra/tumbra_editor_layout.h"
#include "tumbra/tumbra_parameter_index.h"

namespace tl = tumbra_layout;
namespace tp = tumbra_param;

namespace {

// Tumbra's face table: every text the editor shows uses entry 5.
void installFontTable() {
  static const FontTableEntry kFaces[kNumStandardFonts] = {
      {"Lucida Sans Unicode", 12, FontGeneric::kSans}, {"Lucida Sans Unicode", 18, FontGeneric::kSans},
      {"Lucida Sans Unicode", 14, FontGeneric::kSans}, {"Courier New", 14, FontGeneric::kMonospace},
      {"Lucida Sans Unicode", 11, FontGeneric::kSans}, {"Lucida Sans Unicode", 10, FontGeneric::kSans},
      {"Lucida Sans Unicode", 9, FontGeneric::kSans},  {"Symbol", 13, FontGeneric::kSymbol},
  };
  for (int i = 0; i < kNumStandardFonts; ++i) setFontTableEntry(i, kFaces[i]);
}

void styleText(CParamDisplay* d, CHoriTxtAlign align) {
  d->setFont(kNormalFontSmaller);
  d->setFontColor(kWhiteCColor);
  d->setHoriAlign(align);
}

// The Latency entry that a stored value stands for.
int latencyEntryFor(float v) {
  // The limits lie between the values latencyChanged stores (0, 0.3, 0.6 and 1), so slight
  // rounding by a host cannot change the entry: 0.3 fails the first test, passes the second and
  // gives 1. NaN fails all three tests and gives 3.
  if (v < 0.25f) return 0;
  if (v < 0.5f) return 1;
  if (v < 0.75f) return 2;
  return 3;
}

}  // namespace

// link_ is a member and already built when the body runs, so the effect gets a usable link. It
// refers back to this object; a null effect leaves the editor unattached.
SDEditor::SDEditor(Tumbra* effect) : SDEditorBase(effect, kTagBound), tumbra_(effect) {
  if (tumbra_) tumbra_->attachEditor(&link_);
}

SDEditor::~SDEditor() {
  // The frame's controls call back into this object: close while it is whole.
  if (frame) close();
}

// Drops references only and deletes no control. Each pointer has to be covered, because
// refreshParameter and showDisplayText take a non-null one for a live control.
void SDEditor::clearControls() {
  for (int j = 0; j < kTumbraSlots; ++j) {
    loadButton[j] = nullptr;
    soloButton[j] = nullptr;
    previousButton[j] = nullptr;
    nextButton[j] = nullptr;
    pathLabel[j] = nullptr;
    cabMenu[j] = nullptr;
    bypassButton[j] = nullptr;
    channelButton[j] = nullptr;
    phaseButton[j] = nullptr;
    delayKnob[j] = nullptr;
    highPassKnob[j] = nullptr;
    lowPassKnob[j] = nullptr;
    panKnob[j] = nullptr;
    volumeKnob[j] = nullptr;
    channelLabel[j] = nullptr;
    phaseLabel[j] = nullptr;
    delayLabel[j] = nullptr;
    highPassLabel[j] = nullptr;
    lowPassLabel[j] = nullptr;
    panLabel[j] = nullptr;
    volumeLabel[j] = nullptr;
  }
  for (auto*& b : linkButton) b = nullptr;
  onOffButton = nullptr;
  onOffLabel = nullptr;
  outputKnob = nullptr;
  outputLabel = nullptr;
  latencyMenu = nullptr;
  latencyLabel = nullptr;
  latencyEntry_.store(kNoLatencyMenu, std::memory_order_release);
  // Waiting requests can be dropped, since the next open lists the folders again from the copies.
  pendingMenuRefresh_.store(0, std::memory_order_release);
}

// Also runs during the build, while frame is still null, so it tests only the label and the
// effect. All labels share the one buffer; it is cleared first so that an index the effect writes
// nothing for shows an empty text.
void SDEditor::showDisplayText(CTextLabel* label, VstInt32 index) {
  if (!label || !effect) return;
  std::memset(displayText, 0, sizeof displayText);
  effect->getParameterDisplay(index, displayText);
  displayText[sizeof displayText - 1] = 0;
  label->setText(displayText);
}

// Builds the strip of slot k (1..6). Each clickable control gets its group's base plus j as tag,
// which refreshParameter turns back into j. The slot menu is created here but left for open to
// add.
void SDEditor::buildSlotStrip(CFrame* f, int k, CBitmap* const images[]) {
  const int j = k - 1;
  const bool left = tl::leftColumn(k);
  auto value = [this](VstInt32 tag) { return effect->getParameter(tag); };
  auto valueLabel = [&](int which, VstInt32 index) {
    const CRect r = CRect::fromSize(tl::slotX(k) + tl::kValueLabelDx[which], tl::slotY(k) + tl::kValueLabelDy,
                                    tl::kValueLabelW, tl::kValueLabelH);
    auto* label = new CTextLabel(r, nullptr, images[tl::kValueLabelPng]);
    styleText(label, kCenterText);
    showDisplayText(label, index);
    f->addView(label);
    return label;
  };
  auto knob = [&](const tl::Offset& o, VstInt32 tag) {
    auto* kn = new CAnimKnob(tl::place(k, o), this, tag, tl::kKnobFrames, tl::kKnobSize, images[tl::kKnobPng]);
    kn->setValue(value(tag));
    f->addView(kn);
    return kn;
  };
  auto onOff = [&](const CRect& r, VstInt32 tag, int image) {
    auto* b = new COnOffButton(r, this, tag, images[image]);
    b->setValue(value(tag));
    f->addView(b);
    return b;
  };
  auto kick = [&](const tl::Offset& o, VstInt32 tag, int image, bool enabled) {
    auto* b = new CKickButton(tl::place(k, o), this, tag, tl::kKickSize, images[image]);
    b->setMouseEnabled(enabled);
    f->addView(b);
    return b;
  };

  loadButton[j] = kick(tl::kLoad, tp::kLoad + j, tl::kLoadPng, true);
  soloButton[j] = onOff(tl::place(k, tl::kSolo), tp::kSolo + j, tl::kSoloPng);
  // Previous and Next start with the mouse off, as does the slot menu below. Load works from the
  // start, since choosing a file is how an empty slot can get a folder.
  previousButton[j] = kick(tl::kPrevious, tp::kPrevious + j, tl::kPreviousPng, false);
  nextButton[j] = kick(tl::kNext, tp::kNext + j, tl::kNextPng, false);

  char folder[kTextSize];
  {
    // The lock covers just the copy, so the folder listing below does not hold up a thread that is
    // writing new paths.
    std::lock_guard<std::mutex> lock(copiesMutex_);
    std::memcpy(folder, cabFolder[j], sizeof folder);
  }
  folder[kTextSize - 1] = 0;
  std::memcpy(pathText[j], folder, kTextSize);
  pathLabel[j] = new CTextLabel(tl::place(k, tl::kPath), pathText[j],
                                images[left ? tl::kPathLeftPng : tl::kPathRightPng]);
  styleText(pathLabel[j], kLeftText);
  f->addView(pathLabel[j]);

  // Added to the frame after the strips, so that an open menu lies on top.
  cabMenu[j] = new COptionMenu(tl::place(k, tl::kMenu), this, kCabMenuTag + j, images[tl::kMenuPng]);
  styleText(cabMenu[j], kLeftText);
  cabMenu[j]->setMouseEnabled(false);
  // Three characters is the same minimum that the effect applies to a folder; with a shorter one
  // the menu gets no entries here. cabMenu[j] is set beforehand because the call names its menu
  // only by tag.
  if (std::strlen(folder) >= 3) fillCabMenu(folder, kCabMenuTag + j);

  const CRect bypass = CRect::fromSize(tl::kBypassX[left ? 0 : 1], tl::slotY(k) + tl::kBypassDy,
                                       tl::kBypassSize.w, tl::kBypassSize.h);
  bypassButton[j] = onOff(bypass, tp::kBypass + j, left ? tl::kBypassLeftPng : tl::kBypassRightPng);
  channelButton[j] = onOff(tl::place(k, tl::kChannel), tp::kChannel + j, tl::kChannelPng);
  phaseButton[j] = onOff(tl::place(k, left ? tl::kPhaseLeft : tl::kPhaseRight), tp::kPhase + j,
                         left ? tl::kPhaseLeftPng : tl::kPhaseRightPng);
  delayKnob[j] = knob(tl::kDelay, tp::kDelay + j);
  highPassKnob[j] = knob(tl::kHighPass, tp::kHighPass + j);
  lowPassKnob[j] = knob(tl::kLowPass, tp::kLowPass + j);
  panKnob[j] = knob(tl::kPan, tp::kPan + j);
  volumeKnob[j] = knob(tl::kVolume, tp::kVolume + j);
  // The numbers 0 to 6 index kValueLabelDx, so they must keep that table's order, whatever order
  // the parameters have.
  channelLabel[j] = valueLabel(0, tp::kChannel + j);
  phaseLabel[j] = valueLabel(1, tp::kPhase + j);
  delayLabel[j] = valueLabel(2, tp::kDelay + j);
  highPassLabel[j] = valueLabel(3, tp::kHighPass + j);
  lowPassLabel[j] = valueLabel(4, tp::kLowPass + j);
  panLabel[j] = valueLabel(5, tp::kPan + j);
  volumeLabel[j] = valueLabel(6, tp::kVolume + j);
}

// Builds the window in a local frame and assigns frame at the end. Initial values are read
// straight from the effect, since refreshParameter returns early for a parameter as long as frame
// is null.
bool SDEditor::open(void* ptr) {
  SDEditorBase::open(ptr);
  installFontTable();
  // Held locally: the editor's frame reference is set last, so nothing
  // redraws or refreshes a half-built window.
  auto* f = new CFrame(CRect(0, 0, rect.right, rect.bottom), ptr, this);
  f->setBackground(background);

  CBitmap* images[23] = {};
  for (int id : tl::kImageIds) images[id] = new CBitmap(id);

  onOffButton = new COnOffButton(tl::kOnOff, this, tp::kOnOff, images[tl::kOnOffPng]);
  onOffButton->setValue(effect->getParameter(tp::kOnOff));
  f->addView(onOffButton);
  onOffLabel = new CTextLabel(tl::kOnOffLabel, nullptr, images[tl::kValueLabelPng]);
  styleText(onOffLabel, kCenterText);
  showDisplayText(onOffLabel, tp::kOnOff);
  f->addView(onOffLabel);

  // The effect answers with setCabPaths and setCabIndices.
  effect->setParameter(tp::kSyncAllCabMenus, 0.0f);

  // Row p holds slots 2p+1 and 2p+2, the pair that its Link button joins: p = 1 gives slots 3 and
  // 4. The strips must follow the kSyncAllCabMenus request above, because they read the folder
  // copies it fills.
  for (int p = 0; p < 3; ++p) {
    const CRect r = CRect::fromSize(tl::kLinkX, tl::kLinkY + tl::kRowStep * p, tl::kLinkW, tl::kLinkH);
    linkButton[p] = new COnOffButton(r, this, tp::kLink + p, images[tl::kLink1Png + p]);
    linkButton[p]->setValue(effect->getParameter(tp::kLink + p));
    f->addView(linkButton[p]);
    buildSlotStrip(f, 2 * p + 1, images);
    buildSlotStrip(f, 2 * p + 2, images);
  }

  outputKnob = new CAnimKnob(tl::kOutput, this, tp::kOutput, tl::kKnobFrames, tl::kKnobSize, images[tl::kKnobPng]);
  outputKnob->setValue(effect->getParameter(tp::kOutput));
  f->addView(outputKnob);
  outputLabel = new CTextLabel(tl::kOutputLabel, nullptr, images[tl::kValueLabelPng]);
  styleText(outputLabel, kCenterText);
  showDisplayText(outputLabel, tp::kOutput);
  f->addView(outputLabel);

  for (COptionMenu* m : cabMenu) f->addView(m);

  latencyMenu = new COptionMenu(tl::kLatency, this, tp::kLatency);
  latencyMenu->setFont(kNormalFontSmaller);
  latencyMenu->setFontColor(kBlackCColor);
  latencyMenu->setBackColor(kWhiteCColor);
  latencyMenu->setFrameColor(kBlackCColor);
  latencyMenu->setHoriAlign(kCenterText);
  for (const char* entry : tl::kLatencyEntries) latencyMenu->addEntry(entry);
  latencyMenu->setCurrent(latencyEntryFor(effect->getParameter(tp::kLatency)));
  // Published from the menu itself, so that a latency change from another thread follows the entry
  // the user sees, even before frame is set.
  latencyEntry_.store(static_cast<int>(latencyMenu->getCurrent()), std::memory_order_release);
  f->addView(latencyMenu);
  latencyLabel = new CTextLabel(tl::kLatencyLabel, nullptr, images[tl::kValueLabelPng]);
  styleText(latencyLabel, kCenterText);
  showDisplayText(latencyLabel, tp::kLatency);
  f->addView(latencyLabel);

  // Releases this method's own reference; the views that use an image hold theirs. Ids missing
  // from kImageIds are null, hence the test.
  for (CBitmap* b : images)
    if (b) b->forget();
  frame = f;
  return true;
}

// The test for a null control matters: with the window closed latencyMenu is null too, so a null
// control would compare equal and the menu would be read through a null pointer.
void SDEditor::valueChanged(CDrawContext* context, CControl* control) {
  // The user's choice becomes the entry other threads see before the effect
  // asks for it.
  if (control && control == latencyMenu)
    latencyEntry_.store(static_cast<int>(latencyMenu->getCurrent()), std::memory_order_release);
  SDEditorBase::valueChanged(context, control);
}

void SDEditor::redrawFrame() {
  if (CFrame* f = frame) f->setDirty(true);
}

// A negative index is deferred work with the slot in value: -7777 with 3.0 asks for a sync of slot
// 3. It is dispatched before the frame test, so runDeferred must cope with a closed window.
void SDEditor::refreshParameter(VstInt32 index, float value) {
  if (index < 0) {
    runDeferred(index, static_cast<int>(std::lround(value)));
    return;
  }
  // The slot index j below relies on groups starting at multiples of six, counted from 0 below
  // kChannel and from kChannel upwards: kChannel + 8 gives j = 2. For single parameters j has no
  // meaning and is not used.
  if (!frame || !effect || index > kTagBound) return;
  // The slot (0..5) within the group of six that index belongs to.
  const int j = index >= tp::kChannel ? (index - tp::kChannel) % 6 : index % 6;
  // Asks the effect for the value instead of using the argument, so an entry that waited in the
  // queue shows the current state and not an outdated one.
  auto set = [this, index](CControl* c) {
    if (c) c->setValue(effect->getParameter(index));
  };
  bool redraw = true;
  if (tp::inGroup(index, tp::kPhase)) {
    set(phaseButton[j]);
    showDisplayText(phaseLabel[j], index);
  } else if (tp::inGroup(index, tp::kVolume)) {
    set(volumeKnob[j]);
    showDisplayText(volumeLabel[j], index);
  } else if (tp::inGroup(index, tp::kPan)) {
    set(panKnob[j]);
    showDisplayText(panLabel[j], index);
  } else if (tp::inGroup(index, tp::kLoad)) {
    set(loadButton[j]);
  } else if (tp::inGroup(index, tp::kHighPass)) {
    set(highPassKnob[j]);
    showDisplayText(highPassLabel[j], index);
  } else if (tp::inGroup(index, tp::kLowPass)) {
    set(lowPassKnob[j]);
    showDisplayText(lowPassLabel[j], index);
  } else if (tp::inGroup(index, tp::kBypass)) {
    set(bypassButton[j]);
    // This group has no value label, so setting the button is enough and the frame is not marked
    // dirty.
    redraw = false;
  } else if (tp::inGroup(index, tp::kDelay)) {
    set(delayKnob[j]);
    showDisplayText(delayLabel[j], index);
  } else if (index == tp::kOutput) {
    set(outputKnob);
    showDisplayText(outputLabel, index);
  } else if (index == tp::kOnOff) {
    set(onOffButton);
    showDisplayText(onOffLabel, index);
  } else if (index >= tp::kFileMenu && index < tp::kChannel) {
    redraw = false;  // menus and steps answer through the slot-menu operations
  } else if (tp::inGroup(index, tp::kChannel)) {
    set(channelButton[j]);
    showDisplayText(channelLabel[j], index);
  } else if (tp::inGroup(index, tp::kSolo)) {
    set(soloButton[j]);
    redraw = false;
  } else if (index == tp::kLatency) {
    // An index that fails this test too must be one of the three Link parameters, because the last
    // branch uses index - kLink as an array position.
    showDisplayText(latencyLabel, index);  // the menu keeps the user's entry
  } else {
    set(linkButton[index - tp::kLink]);
  }
  if (redraw) redrawFrame();
}
