/*
 * Supplies the defaults a subclass overrides: drawing the background image, and declining pointer,
 * wheel and drop input. Changes are announced either through the dirty flag or through invalid,
 * which hands the view's rectangle to the frame and does nothing while the view has no frame.
 */
#include "platform/gui/c_view.h"

#include "platform/gui/c_bitmap.h"
#include "platform/gui/c_frame.h"

CView::CView(const CRect& size) : size_(size) {}

CView::~CView() {
  if (background_) background_->forget();
}

void CView::draw(CDrawContext* context) {
  if (background_) background_->draw(context, size_);
  setDirty(false);
}

CMouseEventResult CView::onMouseDown(CPoint&, const long&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseUp(CPoint&, const long&) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseMoved(CPoint&, const long&) { return kMouseEventNotHandled; }
bool CView::onWheel(const CPoint&, float, const long&) { return false; }

bool CView::onDrop(CDrawContext*, CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDrawContext*, CDragContainer*, const CPoint&) {}

void CView::invalid() {
  if (frame_) frame_->invalidRect(size_);
}

void CView::setVisible(bool state) {
  if (visible_ == state) return;
  visible_ = state;
  invalid();
}

void CView::setViewSize(const CRect& rect) {
  // The old area must be invalidated before size_ changes, or the vacated pixels would not be
  // reported to the frame.
  invalid();
  size_ = rect;
  setDirty(true);
}

void CView::setBackground(CBitmap* bitmap) {
  if (bitmap == background_) return;
  // The view keeps one reference to its background.
  if (bitmap) bitmap->remember();
  if (background_) background_->forget();
  background_ = bitmap;
  setDirty(true);
}
