// The base of everything a frame shows: a rectangle that draws itself,
// answers the pointer and drops, and says when it must be drawn again.
// UI thread only.
#pragma once

#include "platform/gui/c_reference_counter.h"
#include "platform/gui/gui_geometry.h"
#include "platform/gui/mouse_event.h"

class CBitmap;
class CDrawContext;
class CDragContainer;
class CFrame;

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  ~CView() override;

  // Draws the background image (if any) over the view; subclasses draw more.
  virtual void draw(CDrawContext* context);

  // Pointer, in frame coordinates. A view that handles the press receives
  // the moves and the release until the button is let go.
  virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
  virtual bool onWheel(const CPoint& where, float distance, const long& buttons);

  virtual bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where);

  virtual void setDirty(bool state = true) { dirty_ = state; }
  virtual bool isDirty() const { return dirty_; }
  // Asks the frame to draw this view's area again on the next update.
  void invalid();

  void setMouseEnabled(bool state) { mouseEnabled_ = state; }
  bool getMouseEnabled() const { return mouseEnabled_; }
  void setVisible(bool state);
  bool isVisible() const { return visible_; }

  virtual void setViewSize(const CRect& rect);
  const CRect& getViewSize() const { return size_; }
  void getViewSize(CRect& rect) const { rect = size_; }
  CCoord getWidth() const { return size_.width(); }
  CCoord getHeight() const { return size_.height(); }

  virtual void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background_; }

  CFrame* getFrame() const { return frame_; }

  // Called by the frame when the view is added to it or taken away.
  virtual void attached(CFrame* frame) { frame_ = frame; }
  virtual void removed() { frame_ = nullptr; }

 protected:
  CRect size_;
  CBitmap* background_ = nullptr;
  CFrame* frame_ = nullptr;
  bool dirty_ = true;
  bool mouseEnabled_ = true;
  bool visible_ = true;
};
