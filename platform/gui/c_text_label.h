// A display that shows a text of its own instead of its value.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/c_param_display.h"

class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);

  // Null clears the text. Marks the label dirty when the text changed.
  void setText(const char* text);
  const char* getText() const { return text_.c_str(); }

 protected:
  std::string displayText() const override { return text_; }

 private:
  std::string text_;
};
