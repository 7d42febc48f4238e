// Pointer buttons and modifier keys as the frame reports them to views, and
// what a view answers.
#pragma once

enum CButton {
  kLButton = 1 << 0,
  kMButton = 1 << 1,
  kRButton = 1 << 2,
  kShift = 1 << 3,
  kControl = 1 << 4,
  kAlt = 1 << 5,
};

enum CMouseEventResult {
  kMouseEventNotHandled = 0,
  kMouseEventHandled,
};

// Pointer shapes a view may ask the frame for.
enum CCursorType {
  kCursorDefault = 0,
  kCursorWait,
  kCursorHSize,
  kCursorVSize,
  kCursorSizeAll,
  kCursorNESWSize,
  kCursorNWSESize,
  kCursorCopy,
  kCursorNotAllowed,
  kCursorHand,
};
