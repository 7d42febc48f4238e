/*
 * Holds the views of one window, repaints what changed and routes pointer, wheel and drag input to
 * them. Dirty views and invalidRect feed a list of areas; update draws these into the frame's own
 * pixel buffer and then hands them to the platform window, if there is one. A press that a view
 * handles makes it the capture, which receives the moves and the release. While a popup list is
 * open it takes pointer input before any view does.
 */
#include "platform/gui/c_frame.h"

#include <algorithm>

#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_option_menu.h"
#include "platform/gui/platform_window.h"
#include "platform/gui/popup_list.h"

namespace {
// Past this many separate areas one covering rectangle is cheaper.
constexpr std::size_t kMaxInvalidRects = 16;
}  // namespace

CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor)
    : CView(CRect(0, 0, size.width(), size.height())),
      editor_(editor),
      systemWindow_(systemWindow),
      pixels_(size.width(), size.height(), kBlackCColor.toPixel()),
      context_(pixels_, this) {
  frame_ = this;
  // The whole frame starts out invalid, so the first update paints everything.
  invalid_.push_back(size_);
  // Comes last because the window receives this frame, whose buffer and context must exist by
  // then.
  platform_ = createPlatformWindow(*this, systemWindow);
}

CFrame::~CFrame() {
  // The popup refers to a menu that may be one of the views, so it goes before the views are
  // released.
  popup_.reset();
  removeAll(true);
  platform_.reset();
  frame_ = nullptr;
}

bool CFrame::addView(CView* view) {
  // Refusing a view already present keeps the list free of duplicates, so removeView has a single
  // entry to erase.
  if (!view || isChild(view)) return false;
  views_.push_back(view);
  view->attached(this);
  view->setDirty(true);
  return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return false;
  invalidRect(view->getViewSize());
  views_.erase(it);
  // Every pointer to the view held here is cleared before forget, which may delete it; a stale
  // capture or hover would be used by the next event.
  if (mouseCapture_ == view) mouseCapture_ = nullptr;
  if (dragHover_ == view) dragHover_ = nullptr;
  if (popup_ && static_cast<CView*>(&popup_->menu()) == view) closePopup();
  view->removed();
  if (withForget) view->forget();
  return true;
}

void CFrame::removeAll(bool withForget) {
  while (!views_.empty()) removeView(views_.back(), withForget);
}

bool CFrame::isChild(const CView* view) const {
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

CView* CFrame::getView(int index) const {
  return (index >= 0 && index < getNbViews()) ? views_[static_cast<std::size_t>(index)] : nullptr;
}

void CFrame::setDirty(bool state) {
  if (state) invalidRect(size_);
}

bool CFrame::isDirty() const {
  if (!invalid_.empty()) return true;
  return std::any_of(views_.begin(), views_.end(), [](CView* v) { return v->isDirty(); });
}

void CFrame::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.bound(size_);
  if (r.isEmpty()) return;
  for (CRect& existing : invalid_) {
    if (existing.rectOverlap(r)) {
      // The grown area may now overlap another entry. Both stay, since drawArea repaints each from
      // a black fill and drawing a spot twice gives the same result.
      existing.unite(r);
      return;
    }
  }
  invalid_.push_back(r);
  if (invalid_.size() > kMaxInvalidRects) {
    CRect all;
    for (const CRect& e : invalid_) all.unite(e);
    invalid_.assign(1, all);
  }
}

void CFrame::idle() {
  if (platform_) platform_->pumpEvents();
  update();
}

void CFrame::drawArea(const CRect& area) {
  context_.setClipRect(area);
  context_.setFillColor(kBlackCColor);
  context_.fillRect(area);
  if (background_) background_->draw(&context_, size_);
  // Runs in the order of adding, so later views cover earlier ones; viewAt searches backwards to
  // match.
  for (CView* v : views_)
    if (v->isVisible() && v->getViewSize().rectOverlap(area)) v->draw(&context_);
  context_.resetClipRect();
}

void CFrame::update() {
  for (CView* v : views_)
    if (v->isDirty()) invalidRect(v->getViewSize());
  std::vector<CRect> areas;
  // Swapped out first, so that an invalidRect called while drawing goes into the fresh list for
  // the next update instead of changing the one being walked.
  areas.swap(invalid_);
  for (const CRect& area : areas) drawArea(area);
  // Everything dirty was inside an area and is drawn now.
  for (CView* v : views_) v->setDirty(false);
  if (platform_) {
    // Presented after all areas are drawn, so the window gets finished pixels even where areas
    // overlap.
    for (const CRect& area : areas) platform_->present(pixels_, area);
    if (popup_ && popup_->isDirty()) platform_->showPopup(popup_->render(), popup_->bounds());
  }
}

void CFrame::draw(CDrawContext* /*context*/) {
  invalidRect(size_);
  update();
}

void CFrame::setCursor(CCursorType cursor) {
  cursor_ = cursor;
  if (platform_) platform_->setCursor(cursor);
}

CView* CFrame::viewAt(const CPoint& where, bool forMouse) const {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    CView* v = *it;
    if (!v->isVisible() || !v->getViewSize().pointInside(where)) continue;
    // A view with the mouse disabled lets presses and wheel through to the one beneath, but still
    // counts as a target for drags.
    if (forMouse && !v->getMouseEnabled()) continue;
    return v;
  }
  return nullptr;
}

void CFrame::mouseDown(CPoint where, long buttons) {
  if (popup_) {
    int entry = popup_->entryAt(where);
    if (entry < 0) closePopup();  // a press outside the list dismisses it
    else popup_->setHighlight(entry);
    return;
  }
  CView* v = viewAt(where, true);
  if (!v) return;
  // The view may be deleted while it handles the press (a menu choice can
  // rebuild views); hold it until the call returns.
  v->remember();
  // The handler may have removed the view from the frame; capturing it then would leave a pointer
  // to a view that the forget below can delete.
  if (v->onMouseDown(where, buttons) == kMouseEventHandled && isChild(v)) mouseCapture_ = v;
  v->forget();
}

void CFrame::mouseMoved(CPoint where, long buttons) {
  if (popup_) {
    int entry = popup_->entryAt(where);
    if (entry >= 0) popup_->setHighlight(entry);
    return;
  }
  if (!mouseCapture_) return;
  CView* v = mouseCapture_;
  v->remember();
  v->onMouseMoved(where, buttons);
  v->forget();
}

void CFrame::mouseUp(CPoint where, long buttons) {
  if (popup_) {
    // A release on an entry chooses it; the release of the press that
    // opened the list lands on the menu and keeps the list open.
    int entry = popup_->entryAt(where);
    if (entry >= 0) choosePopupEntry(entry);
    mouseCapture_ = nullptr;
    return;
  }
  CView* v = mouseCapture_;
  // Cleared before the call, so the gesture is over even if the handler removes the view or opens
  // a popup.
  mouseCapture_ = nullptr;
  if (!v) return;
  v->remember();
  v->onMouseUp(where, buttons);
  v->forget();
}

void CFrame::wheel(CPoint where, float distance, long buttons) {
  if (popup_) return;
  if (CView* v = viewAt(where, true)) v->onWheel(where, distance, buttons);
}

void CFrame::dragEnter(CDragContainer* drag, CPoint where) {
  dragHover_ = nullptr;
  // With no hover set, dragMove sees any view under the pointer as new and sends it onDragEnter.
  dragMove(drag, where);
}

void CFrame::dragMove(CDragContainer* drag, CPoint where) {
  CView* v = viewAt(where, false);
  if (v != dragHover_) {
    // The old view is left before the new one is entered, so two views are not hovered at once.
    if (dragHover_) dragHover_->onDragLeave(&context_, drag, where);
    dragHover_ = v;
    if (v) v->onDragEnter(&context_, drag, where);
  } else if (v) {
    v->onDragMove(&context_, drag, where);
  }
}

void CFrame::dragLeave(CDragContainer* drag, CPoint where) {
  if (dragHover_) dragHover_->onDragLeave(&context_, drag, where);
  dragHover_ = nullptr;
}

bool CFrame::drop(CDragContainer* drag, CPoint where) {
  CView* v = viewAt(where, false);
  // A view the drag was over but that does not get the drop is left.
  if (dragHover_ && dragHover_ != v) dragHover_->onDragLeave(&context_, drag, where);
  dragHover_ = nullptr;
  if (!v) return false;
  v->remember();  // the view may remove itself while it takes the drop
  bool taken = v->onDrop(&context_, drag, where);
  v->forget();
  return taken;
}

void CFrame::openPopup(COptionMenu& menu) {
  // One list at a time: an open one is closed before its successor is built.
  closePopup();
  popup_ = std::make_unique<PopupList>(menu);
  if (platform_) platform_->showPopup(popup_->render(), popup_->bounds());
}

void CFrame::choosePopupEntry(int index) {
  if (!popup_) return;
  COptionMenu& menu = popup_->menu();
  // Closed before the choice runs, so a popup that the menu's action opens is not closed again
  // here. The menu reference is taken first because closing destroys popup_.
  closePopup();
  // The choice may remove the menu from the frame; this reference keeps it alive until chooseEntry
  // returns.
  menu.remember();
  menu.chooseEntry(index);
  menu.forget();
}

void CFrame::closePopup() {
  if (!popup_) return;
  popup_.reset();
  if (platform_) platform_->hidePopup();
}
