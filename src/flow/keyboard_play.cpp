#include "flow/keyboard_play.h"

#include <algorithm>
#include <functional>

#include "engine/canvas_group.h"
#include "engine/pointer.h"
#include "engine/scroll_view.h"
#include "engine/selectable.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_base.h"

namespace {

// A widget a press could reach: it reacts, shows, and every group above it takes input.
bool Pressable(const eng::Node& n) {
  const auto* widget = n.GetComponent<eng::Selectable>();
  if (!widget || !widget->interactable() || !n.ActiveInHierarchy()) return false;
  for (const eng::Node* a = &n; a; a = a->parent())
    if (const auto* g = a->GetComponent<eng::CanvasGroup>(); g && (!g->interactable() || g->alpha() <= 0)) return false;
  return true;
}

// Runs its step every frame its node is active.
class FocusFollower final : public eng::Behaviour {
 public:
  explicit FocusFollower(std::function<void()> step) : step_(std::move(step)) {}
  void Update(float) override { step_(); }

 private:
  std::function<void()> step_;
};

// Scrolls the nearest scroll view above `widget` just so far that the widget shows whole (the
// view keeps its content within bounds itself).
void ScrollIntoView(const eng::Node& widget) {
  for (const eng::Node* a = widget.parent(); a; a = a->parent()) {
    const auto* scroll = a->GetComponent<eng::ScrollView>();
    if (!scroll) continue;
    eng::Node* view = scroll->viewport();
    eng::Node* content = scroll->content();
    if (!view || !content) return;
    const eng::Rect r = widget.LocalRect();
    const eng::Affine m = widget.LocalToWorld();
    const float bottom = view->WorldToLocal(m.Apply({r.x, r.y})).y;
    const float top = view->WorldToLocal(m.Apply({r.x, r.y + r.h})).y;
    const eng::Rect vr = view->LocalRect();
    float shift = 0;
    if (top > vr.y + vr.h) shift = vr.y + vr.h - top;
    if (bottom < vr.y) shift = vr.y - bottom;
    if (shift == 0) return;
    eng::Vec3 p = content->local_position();
    p.y += shift;
    content->set_local_position(p);
    return;
  }
}

bool InScrollView(const eng::Node& n) {
  for (const eng::Node* a = n.parent(); a; a = a->parent())
    if (a->GetComponent<eng::ScrollView>()) return true;
  return false;
}

eng::Vec2 WorldCentre(const eng::Node& n) {
  const eng::Rect r = n.LocalRect();
  return n.LocalToWorld().Apply({r.x + r.w / 2, r.y + r.h / 2});
}

}  // namespace

KeyboardPlay::KeyboardPlay(Game& game, UIManager& ui, eng::Input& input, eng::Node* frame, eng::Node& layer,
                           eng::Node& bars)
    : game_(game), ui_(ui), input_(input), frame_(frame), bars_(&bars), layer_(&layer) {
  if (!frame) return;
  frame->SetParent(&layer, false);
  // The frame is the scene's and goes before this object does.
  frame->AddComponent<FocusFollower>([this] { Follow(); });
}

void KeyboardPlay::Follow() {
  UIPanelBase* top = ui_.TopPanel();
  eng::Node* scope = top ? &top->node() : nullptr;
  const bool onBars = panel_ && panel_.Get() == bars_.Get();
  if (!panel_ && !scope) {
    // The run or stock under the focus moves with its cards (a deal, a move, an undo).
    if (shown_) Refresh();
    return;
  }
  if (panel_.Get() == scope || (onBars && !scope)) {
    // The focused widget moves with its panel (opening, scrolling).
    if (const eng::Node* widget = FocusedWidget()) Cover({widget});
    return;
  }
  panel_ = nullptr;
  widget_ = -1;
  shown_ = false;
  Hide();
}

bool KeyboardPlay::OnKey(const SDL_KeyboardEvent& event) {
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keycode key = event.keysym.sym;
  const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
  if (UIPanelBase* top = ui_.TopPanel()) return OnPanelKey(top->node(), key, shift);
  // On the table, Tab goes over the bars' buttons and Enter or Space presses the one it is on;
  // any other key takes the focus back to the cards.
  eng::Node* bars = bars_.Get();
  const bool press = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE;
  if (bars && (key == SDLK_TAB || (press && panel_.Get() == bars && widget_ >= 0)))
    return OnPanelKey(*bars, key, shift);
  if (panel_) {
    panel_ = nullptr;
    widget_ = -1;
    Hide();
  }
  return OnTableKey(key);
}

bool KeyboardPlay::OnTableKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: MoveColumn(-1); break;
    case SDLK_RIGHT: MoveColumn(1); break;
    case SDLK_UP:
      if (column_ != kStock) depth_ = std::min(depth_ + 1, std::max(1, RunLength(column_)));
      break;
    case SDLK_DOWN:
      if (column_ != kStock) depth_ = std::max(depth_ - 1, 1);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: Act(); break;
    case SDLK_SPACE:
      // Space deals while no focus shows, as it always did.
      if (!shown_) return false;
      Act();
      break;
    default: return false;
  }
  shown_ = true;
  Refresh();
  return true;
}

int KeyboardPlay::RunLength(int column) const {
  const GameHeap* gh = const_cast<Game&>(game_).Table().ColumnAt(column);
  return gh ? gh->CanMoveCount() : 0;
}

void KeyboardPlay::MoveColumn(int step) {
  const bool stock = game_.Table().SHS().size() > 0 && const_cast<Game&>(game_).GetStandbyHeap() != nullptr;
  const int places = stock ? kStock + 1 : kStock;
  int next = column_;
  for (int i = 0; i < places; ++i) {
    next = (next + step + places) % places;
    if (next == kStock || RunLength(next) > 0) break;
  }
  column_ = next;
  depth_ = column_ == kStock ? 1 : std::max(1, RunLength(column_));
}

void KeyboardPlay::Act() {
  GameController* controller = GameController::Instance();
  if (!controller) return;
  if (column_ == kStock) {
    controller->SendStandby();
    return;
  }
  GameHeap* gh = game_.Table().ColumnAt(column_);
  if (!gh || gh->CanMoveCount() == 0) return;
  depth_ = std::clamp(depth_, 1, gh->CanMoveCount());
  if (Card* first = gh->Item(gh->Count() - depth_)) controller->MoveRun(*first);
}

void KeyboardPlay::Refresh() {
  if (!shown_ || panel_) return;
  std::vector<const eng::Node*> nodes;
  if (column_ == kStock || (column_ != kStock && RunLength(column_) == 0)) {
    if (column_ != kStock) MoveColumn(1);
  }
  if (column_ == kStock) {
    if (StandbyHeap* sh = game_.GetStandbyHeap()) {
      for (const Card* c : sh->List())
        if (c->node()) nodes.push_back(c->node());
    } else {
      MoveColumn(1);
    }
  }
  if (column_ != kStock) {
    const GameHeap* gh = game_.Table().ColumnAt(column_);
    depth_ = std::clamp(depth_, 1, std::max(1, RunLength(column_)));
    for (int i = gh ? gh->Count() - depth_ : 0; gh && i < gh->Count(); ++i)
      if (const Card* c = gh->Item(i); c && c->node()) nodes.push_back(c->node());
  }
  Cover(nodes);
}

std::vector<eng::Node*> KeyboardPlay::Widgets(eng::Node& scope) const {
  std::vector<eng::Node*> widgets;
  AddWidgets(scope, widgets);
  if (&scope == bars_.Get()) return widgets;
  UIPanelBase* strip = ui_.PanelIfCreated(UIPanelType::coincount);
  if (strip && &strip->node() != &scope) AddWidgets(strip->node(), widgets);
  return widgets;
}

void KeyboardPlay::AddWidgets(eng::Node& scope, std::vector<eng::Node*>& widgets) const {
  const eng::Node* layer = layer_.Get();
  const eng::Rect screen = layer ? layer->LocalRect() : eng::Rect{};
  scope.ForEach([&](eng::Node& n) {
    if (!Pressable(n)) return;
    // A widget slid off the screen (the coin strip put away) is not there for the player; one in
    // a scrolling list is scrolled to when it takes the focus.
    if (layer && !InScrollView(n)) {
      const eng::Vec2 c = layer->WorldToLocal(WorldCentre(n));
      if (c.x < screen.x || c.x > screen.x + screen.w || c.y < screen.y || c.y > screen.y + screen.h) return;
    }
    widgets.push_back(&n);
  });
}

const eng::Node* KeyboardPlay::FocusedWidget() const {
  eng::Node* scope = panel_.Get();
  const eng::Node* frame = frame_.Get();
  if (!scope || widget_ < 0 || !frame || !frame->active_self()) return nullptr;
  const std::vector<eng::Node*> widgets = Widgets(*scope);
  return widget_ < static_cast<int>(widgets.size()) ? widgets[widget_] : nullptr;
}

bool KeyboardPlay::OnPanelKey(eng::Node& scope, SDL_Keycode key, bool shift) {
  if (panel_.Get() != &scope) {
    panel_ = &scope;
    widget_ = -1;
  }
  const std::vector<eng::Node*> widgets = Widgets(scope);
  if (widgets.empty()) return false;
  if (key == SDLK_TAB) {
    const int n = static_cast<int>(widgets.size());
    widget_ = widget_ < 0 || widget_ >= n ? (shift ? n - 1 : 0) : (widget_ + (shift ? n - 1 : 1)) % n;
  } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
    if (widget_ < 0 || widget_ >= static_cast<int>(widgets.size())) return false;
    // A press and release where the widget shows, on the pointer's own path.
    const eng::Vec2 at = WorldCentre(*widgets[widget_]);
    input_.PointerDown(at);
    input_.PointerUp(at);
    return true;
  } else {
    return false;
  }
  ScrollIntoView(*widgets[widget_]);
  Cover({widgets[widget_]});
  return true;
}

void KeyboardPlay::Cover(const std::vector<const eng::Node*>& nodes) {
  eng::Node* frame = frame_.Get();
  if (!frame) return;
  if (nodes.empty()) {
    Hide();
    return;
  }
  eng::Node* parent = frame->parent();
  if (!parent) return;
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const eng::Node* n : nodes) {
    const eng::Rect r = n->LocalRect();
    const eng::Affine m = n->LocalToWorld();
    for (const eng::Vec2 corner : {eng::Vec2{r.x, r.y}, eng::Vec2{r.x + r.w, r.y + r.h}}) {
      const eng::Vec2 p = parent->WorldToLocal(m.Apply(corner));
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  constexpr float kMargin = 10;
  const eng::Rect pr = parent->LocalRect();
  // Kept on screen whole, so that a button at the edge of the window still shows all its ring.
  minX = std::max(minX - kMargin, pr.x), maxX = std::min(maxX + kMargin, pr.x + pr.w);
  minY = std::max(minY - kMargin, pr.y), maxY = std::min(maxY + kMargin, pr.y + pr.h);
  const eng::Vec2 size{maxX - minX, maxY - minY};
  // Positions are from the anchor, the parent's centre.
  const eng::Vec3 at{(minX + maxX) / 2 - (pr.x + pr.w / 2), (minY + maxY) / 2 - (pr.y + pr.h / 2), 0};
  // Followed every frame: a frame that stays where it is changes nothing, so nothing is redrawn.
  const eng::Vec2 was = frame->size();
  const eng::Vec3 wasAt = frame->local_position();
  if (frame->active_self() && was.x == size.x && was.y == size.y && wasAt.x == at.x && wasAt.y == at.y) return;
  frame->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  frame->set_size(size);
  frame->set_local_position(at);
  frame->SetActive(true);
  frame->SetAsLastSibling();
}

void KeyboardPlay::Hide() {
  eng::Node* frame = frame_.Get();
  if (!frame) return;
  frame->SetActive(false);
}
