/*
 * Shows a guide one page at a time, with a picture, a text, a row of dots and two page buttons.
 * OnBound reads the pages from the template's data into infos, and Init, which must follow it,
 * takes the page count from there and builds the dots. Open returns to the first page, while Next
 * and Previous move index and keep dots and buttons in step with it. All of them end in
 * UpdateContent, which also runs when the language changes or its texts arrive.
 */
#include "ui/ui_novice_guide.h"

#include "engine/log.h"
#include "engine/scroll_view.h"
#include "engine/template.h"
#include "text/language_manager.h"
#include "ui/ui_manager.h"

namespace {

// A missing widget is logged here once and gives null; the rest of the panel tests for that and
// works without the widget.
template <typename T>
T* Widget(eng::Node& root, std::string_view name) {
  eng::Node* n = root.Find(name);
  T* w = n ? n->GetComponent<T>() : nullptr;
  if (!w) eng::LogError("UINoviceGuide: the template has no \"" + std::string(name) + "\"");
  return w;
}

}  // namespace

void UINoviceGuide::OnBound() {
  UIScrollRectPanel::OnBound();
  ContentImage = Widget<eng::Image>(node(), "ContentImage");
  ContentText = Widget<eng::Text>(node(), "ContentText");
  leftButton_ = Widget<eng::Button>(node(), leftButton);
  rightButton_ = Widget<eng::Button>(node(), rightButton);
  point = node().Find("point");
  if (!point) eng::LogError("UINoviceGuide: the template has no page dot \"point\"");
  const auto* data = node().GetComponent<eng::NodeData>();
  // The key is tested first because operator[] on a const json value must not be given a key that
  // is absent.
  const nlohmann::json* pages = data && data->values.contains("pages") ? &data->values["pages"] : nullptr;
  if (!pages || !pages->is_array()) {
    eng::LogError("UINoviceGuide: the template lists no pages");
    return;
  }
  for (const auto& page : *pages) {
    if (!page.is_object() || !page.contains("text") || !page["text"].is_string()) {
      eng::LogError("UINoviceGuide: a page without a text key is skipped");
      continue;
    }
    GuideInfo info{page["text"].get<std::string>(), nullptr};
    if (page.contains("sprite") && page["sprite"].is_string()) info.sprite = data->SpriteNamed(page["sprite"].get<std::string>());
    // A page without a picture is still added, so its text can be read; only a page without a text
    // key is dropped.
    if (!info.sprite) eng::LogError("UINoviceGuide: the page \"" + info.textKey + "\" has no picture");
    infos.push_back(std::move(info));
  }
}

void UINoviceGuide::Init() {
  length = static_cast<int>(infos.size());
  // The template's own dot serves as the first page's, and copies are made for the pages from the
  // second on. The list holds handles; the row owns the copies.
  points.clear();
  if (eng::Node* dot = point.Get()) {
    points.emplace_back(dot);
    eng::Node* row = dot->parent();
    for (int i = 1; i < length && row; ++i) {
      auto copy = std::make_unique<eng::Node>(dot->name() + std::to_string(i));
      // The dot is a plain picture: a copy of its rectangle and image is all it needs.
      copy->set_anchors(dot->anchor_min(), dot->anchor_max());
      copy->set_pivot(dot->pivot());
      copy->set_size_delta(dot->size_delta());
      if (const auto* image = dot->GetComponent<eng::Image>()) {
        auto* picture = copy->AddComponent<eng::Image>();
        picture->set_sprite(image->sprite());
        // The copies are only indicators and must not take clicks.
        picture->set_raycast_target(false);
      }
      points.emplace_back(row->AddChild(std::move(copy)));
    }
    // One dot per page, side by side in the row, centred.
    const float step = dot->size().x * 1.9f;
    // Offsets are counted from the middle of the row. With 4 pages and a dot 20 wide, the step is
    // 38 and the dots sit at -57, -19, 19 and 57.
    for (int i = 0; i < length; ++i) {
      if (eng::Node* n = points[i].Get()) n->set_anchored_position(eng::Vec2{(static_cast<float>(i) - (length - 1) / 2.0f) * step, 0});
      Dot(i, gray);
    }
  }
  // A language change redraws the page in view with the new texts and font.
  if (LanguageManager* lm = LanguageManager::Instance())
    lm->AddOnLanguageChange(eng::Handle<eng::Trackable>(this), [this] { UpdateContent(); });
}

void UINoviceGuide::Dot(int page, eng::Color color) {
  // Callers pass index without checking it, so a guide with no pages or no dot is caught here.
  if (page < 0 || page >= static_cast<int>(points.size())) return;
  eng::Node* dot = points[page].Get();
  if (auto* image = dot ? dot->GetComponent<eng::Image>() : nullptr) image->set_color(color);
}

void UINoviceGuide::SetInteractable(eng::Button* button, bool on) {
  if (!button) return;
  button->set_interactable(on);
  // A page turn that cannot go further shows faded.
  if (auto* image = button->node().GetComponent<eng::Image>()) image->set_color({1, 1, 1, on ? 1.0f : 0.35f});
}

void UINoviceGuide::Open() {
  UIScrollRectPanel::Open();
  SetInteractable(leftButton_.Get(), false);
  SetInteractable(rightButton_.Get(), length > 1);
  // The dot lit when the guide was last closed is dimmed before index goes back to 0; afterwards
  // its number would be lost.
  Dot(index, gray);
  index = 0;
  Dot(index, eng::Color::White());
  UpdateContent();
}

// Having moved forward there is a page to go back to, so the left button is always enabled. With 3
// pages, going from index 1 to 2 reaches length - 1 and disables the right one.
void UINoviceGuide::Next() {
  if (index >= length - 1) return;
  ++index;
  SetInteractable(leftButton_.Get(), true);
  if (index >= length - 1) SetInteractable(rightButton_.Get(), false);
  Dot(index - 1, gray);
  Dot(index, eng::Color::White());
  UpdateContent();
}

// The mirror of Next: the right button comes back, and the left one goes off on reaching page 0.
void UINoviceGuide::Previous() {
  if (index <= 0) return;
  --index;
  SetInteractable(rightButton_.Get(), true);
  if (index <= 0) SetInteractable(leftButton_.Get(), false);
  Dot(index + 1, gray);
  Dot(index, eng::Color::White());
  UpdateContent();
}

void UINoviceGuide::OnButtonClick(const std::string& buttonName) {
  if (buttonName == leftButton) {
    Previous();
  } else if (buttonName == rightButton) {
    Next();
  } else {
    UIScrollRectPanel::OnButtonClick(buttonName);
  }
}

void UINoviceGuide::UpdateContent() {
  LanguageManager* lm = LanguageManager::Instance();
  if (!lm || !lm->HaveData()) {
    // Shown as soon as a table arrives: the language listener calls back here.
    if (lm && !waitingForTexts_) {
      // Turning pages or reopening the guide while the texts are absent comes through here again;
      // the flag keeps it to one pending callback.
      waitingForTexts_ = true;
      lm->HaveDataDo([self = eng::Handle<UINoviceGuide>(this)](LanguageManager&) {
        if (UINoviceGuide* guide = self.Get()) {
          guide->waitingForTexts_ = false;
          guide->UpdateContent();
        }
      });
    }
    return;
  }
  // With no pages length is 0, so even index 0 stops here and infos is not read out of range.
  if (index < 0 || index >= length) return;
  const GuideInfo& page = infos[index];
  if (eng::Image* image = ContentImage.Get()) image->set_sprite(page.sprite);
  if (eng::Text* text = ContentText.Get()) {
    // The font language is set along with the text, since the language may have changed since the
    // last page was drawn.
    text->set_language(std::string(lm->FontLanguage()));
    text->set_text(lm->GetString(page.textKey));
  }
  // Each page starts from the same scroll position, not from where the reader left the one before.
  if (eng::ScrollView* scroll = scrollRect()) scroll->set_vertical_normalized_position(1);
}
