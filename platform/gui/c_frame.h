// The editor's window: owns its views, draws the invalid parts of itself
// into its own pixels and shows them in the host's window through the
// platform, or keeps them offscreen when there is no window (null parent,
// no display). UI thread only, like every view.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/c_draw_context.h"
#include "platform/gui/c_view.h"
#include "platform/gui/pixel_buffer.h"

class AEffGUIEditor;
class CDragContainer;
class COptionMenu;
class PlatformWindow;
class PopupList;

class CFrame : public CView {
 public:
  // systemWindow is the host's parent window (an X11 window id on Linux).
  CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
  ~CFrame() override;  // forgets every view it holds

  // Takes over the caller's reference; views are drawn in the order added.
  bool addView(CView* view);
  bool removeView(CView* view, bool withForget = true);
  void removeAll(bool withForget = true);
  bool isChild(const CView* view) const;
  int getNbViews() const { return static_cast<int>(views_.size()); }
  CView* getView(int index) const;

  // Marks the whole frame for drawing.
  void setDirty(bool state = true) override;
  bool isDirty() const override;
  void invalidRect(const CRect& rect);

  // Handles window events, then draws and shows what changed.
  void idle();
  // Draws and shows what is invalid or dirty now.
  void update();
  void draw(CDrawContext* context) override;

  const PixelBuffer& pixels() const { return pixels_; }
  CDrawContext* getDrawContext() { return &context_; }
  bool isOffscreen() const { return !platform_; }
  AEffGUIEditor* getEditor() const { return editor_; }
  void* getSystemWindow() const { return systemWindow_; }

  void setCursor(CCursorType cursor);
  CCursorType getCursor() const { return cursor_; }

  // Pointer input in frame coordinates, from the platform window or tests.
  void mouseDown(CPoint where, long buttons);
  void mouseMoved(CPoint where, long buttons);
  void mouseUp(CPoint where, long buttons);
  void wheel(CPoint where, float distance, long buttons);

  // Drag and drop input in frame coordinates.
  void dragEnter(CDragContainer* drag, CPoint where);
  void dragMove(CDragContainer* drag, CPoint where);
  void dragLeave(CDragContainer* drag, CPoint where);
  bool drop(CDragContainer* drag, CPoint where);
  // The view a drop at where would go to; null where none lies.
  CView* getDropTarget(CPoint where) const { return viewAt(where, false); }

  // The option menu's list; one at a time. Choosing an entry closes it and
  // tells the menu.
  void openPopup(COptionMenu& menu);
  PopupList* getPopup() const { return popup_.get(); }
  void choosePopupEntry(int index);
  void closePopup();

 private:
  CView* viewAt(const CPoint& where, bool forMouse) const;
  void drawArea(const CRect& area);

  AEffGUIEditor* editor_;
  void* systemWindow_;
  PixelBuffer pixels_;
  CDrawContext context_;
  std::vector<CView*> views_;
  std::vector<CRect> invalid_;
  CView* mouseCapture_ = nullptr;
  CView* dragHover_ = nullptr;
  CCursorType cursor_ = kCursorDefault;
  std::unique_ptr<PopupList> popup_;
  std::unique_ptr<PlatformWindow> platform_;
};
