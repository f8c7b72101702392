#pragma once
// The wand counter strip: slides in from the left edge while a panel that deals in wands holds
// it open and slides out when the last of them lets go. Panels open and close it in pairs; the
// first opener slides it in, the last closer out, and a strip reopened while it slides out turns
// round at once.
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/task.h"
#include "ui/ui_panel_base.h"

namespace eng {
class Text;
}

class UIMagicCount final : public UIPanelBase {
 public:
  // The strip's sliding part and its number.
  static constexpr std::string_view kRoot = "Root";
  static constexpr std::string_view kText = "Text";
  // Units of one slide: open at x 0, closed at -kSlide.
  static constexpr float kSlide = 320;

  // `count` answers the wand count the strip shows when it is built (may be empty).
  explicit UIMagicCount(std::function<int()> count = {}) : count_(std::move(count)) {}

  UIPanelType Type() const override { return UIPanelType::magiccount; }
  // Counted: the first opener shows the strip, draws it above its siblings and slides it in.
  void Open() override;
  // Counted: the last closer stops it catching input and slides it out, then hides it.
  void Close() override;
  // The number of wands, in decimal.
  void UpdateText(int count);

  int references() const { return references_; }
  // The slide position of the strip's sliding part, -kSlide (closed) to 0 (open).
  float x() const;
  bool sliding() const { return moveCor_ != 0; }
  std::string text() const;

 protected:
  void OnBound() override;

 private:
  bool Opening() const;
  void StartSlide();
  eng::Task Slide();
  void SetX(float x);

  std::function<int()> count_;
  eng::Handle<eng::Node> root_;
  eng::Handle<eng::Text> text_;
  int references_ = 0;
  eng::TaskId moveCor_ = 0;
};
