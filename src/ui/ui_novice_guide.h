#pragma once
// The tutorial, which also serves as the rules: pages of a picture and a text, turned with a
// left and a right button, one dot per page. Every opening starts at the first page.
#include <string>
#include <string_view>
#include <vector>

#include "engine/button.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/texture.h"
#include "ui/ui_scroll_rect_panel.h"

// One page: the language key of its text and its picture.
struct GuideInfo {
  std::string textKey;
  eng::SpritePtr sprite;
};

class UINoviceGuide final : public UIScrollRectPanel {
 public:
  static constexpr std::string_view leftButton = "leftButton";
  static constexpr std::string_view rightButton = "rightButton";
  // The colour of the dots of the other pages.
  static constexpr eng::Color gray{0, 0, 0, 0.5f};

  UIPanelType Type() const override { return UIPanelType::noviceguide; }
  // One dot per page beside the template's dot; the page text follows a language change.
  void Init() override;
  // The first page, the left button off, the right one on.
  void Open() override;
  // "leftButton", "rightButton"; the rest as a panel ("CloseButton" closes).
  void OnButtonClick(const std::string& buttonName) override;
  void Next();
  void Previous();
  // Shows the current page once the language table is there.
  void UpdateContent();

  bool IsLastIndex() const { return index >= length - 1; }
  int Index() const { return index; }
  int Length() const { return length; }

 protected:
  // Reads the pages from the template data ("pages": [{"text": key, "sprite": name}], the
  // sprite a name of the node's "sprites") and finds the widgets.
  void OnBound() override;

 private:
  void Dot(int page, eng::Color color);
  void SetInteractable(eng::Button* button, bool on);

  std::vector<GuideInfo> infos;
  eng::Handle<eng::Image> ContentImage;
  eng::Handle<eng::Text> ContentText;
  eng::Handle<eng::Button> leftButton_, rightButton_;
  eng::Handle<eng::Node> point;
  std::vector<eng::Handle<eng::Node>> points;
  int index = 0;
  int length = 0;
  bool waitingForTexts_ = false;
};
