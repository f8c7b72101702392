/*
 * Turns script commands into input and calls on a running game, and reads the game back as one
 * JSON object. Script points are window pixels with y down from the top left, while world points
 * have their origin at the screen's centre with y up, so the same conversion runs through the
 * helpers here. The points found for cards, columns and buttons are in the pixels that the pointer
 * calls take. Pointer gestures and most keys act before the call returns; typed text, "back" and
 * dropped files go into SDL's queue and take effect only when a later frame reads them.
 */
#include "flow/game_script_host.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/card.h"
#include "core/deal_order.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/canvas_group.h"
#include "engine/scene.h"
#include "engine/pointer.h"
#include "engine/scroll_view.h"
#include "engine/selectable.h"
#include "engine/text.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "platform/game_services.h"
#include "platform/reward_video.h"
#include "flow/game_scene.h"
#include "play/solver_script.h"
#include "layout/adaptive_controller.h"
#include "play/game_hints.h"
#include "res/resouces_manager.h"
#include "fx/win_animtion_manage.h"
#include "ui/ui_bottom_panel.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_novice_guide.h"
#include "ui/ui_top_panel.h"
#include "ui/ui_win_panel.h"

namespace {

// Starts from an explicit array, so an empty pile gives [] where a default JSON value would give
// null. The pile's order is kept and its pointers must not be null.
nlohmann::json Ids(const std::vector<Card*>& cards) {
  nlohmann::json list = nlohmann::json::array();
  for (const Card* c : cards) list.push_back(c->GetId());
  return list;
}

// The node's rectangle on screen: top-left corner and size in pixels (y down).
nlohmann::json ScreenRect(const eng::App& app, const eng::Node* node) {
  // A card with no node still gets all four keys, so a reader of the state needs no special case.
  if (!node) return {{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}};
  const eng::Rect r = node->LocalRect();
  const eng::Affine m = node->LocalToWorld();
  // All four corners are mapped, because under a rotation any of them can become the outermost
  // one.
  const eng::Vec2 corners[] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                               m.Apply({r.x + r.w, r.y + r.h})};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const auto& p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const eng::Vec2 screen = app.ScreenSize();
  // World y grows upward, so the top edge comes from maxY. On an 800 x 600 screen a box from (-50,
  // -20) to (50, 40) gives x 350, y 260, w 100, h 60.
  return {{"x", std::round(minX + screen.x / 2)}, {"y", std::round(screen.y / 2 - maxY)},
          {"w", std::round(maxX - minX)}, {"h", std::round(maxY - minY)}};
}

// The theme choices and the items still locked, as stored.
nlohmann::json ThemeState(const DataManager& data) {
  // An item counts as locked while its price is above 0: prices 0, 5, 0 give [1].
  const auto locked = [&data](const char* key, int count) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
      if (data.GetResPrice(key, i) > 0) items.push_back(i);
    return items;
  };
  const ResoucesManager* res = ResoucesManager::Instance();
  // With no resource manager the built-in backgrounds are still checked, while the list of locked
  // backs comes out empty.
  const int backgrounds = res ? res->BgSpritesCount() : ResoucesManager::kBuiltInBackgrounds;
  const int backs = res ? res->CardBackCount() : 0;
  return {{"background", data.SettingBG()},
          {"face", data.SettingCardFront()},
          {"back", data.SettingCardBack()},
          {"locked", {{"background", locked("LOCK_BG", backgrounds)}, {"face", locked("LOCK_CARDFACE", 2)},
                      {"back", locked("LOCK_CARDBACK", backs)}}}};
}

// Built once, at the first call. The std::less<> comparator lets ParseKey look up a string_view
// without making a string. "back" has no entry, since Key handles it before the lookup.
const std::map<std::string, SDL_Keycode, std::less<>>& KeyNames() {
  static const std::map<std::string, SDL_Keycode, std::less<>> names = {
      {"n", SDLK_n},          {"r", SDLK_r},       {"z", SDLK_z},         {"space", SDLK_SPACE}, {"d", SDLK_d},
      {"f11", SDLK_F11},      {"h", SDLK_h},       {"w", SDLK_w},         {"y", SDLK_y},         {"left", SDLK_LEFT},
      {"right", SDLK_RIGHT},  {"up", SDLK_UP},     {"down", SDLK_DOWN},   {"enter", SDLK_RETURN}, {"tab", SDLK_TAB},
      {"f3", SDLK_F3},        {"v", SDLK_v},       {"backspace", SDLK_BACKSPACE}};
  return names;
}

// A key name with its modifiers before it ("ctrl+shift+z"); none for an unknown name or modifier.
std::optional<SDL_Keysym> ParseKey(std::string_view name) {
  SDL_Keysym key{};
  // Each pass cuts one modifier off the front: "ctrl+shift+z" loses "ctrl", then "shift", and
  // leaves "z" for the lookup. A plus at the very end is no separator, so "ctrl+" is looked up
  // whole and gives none.
  for (size_t plus; (plus = name.find('+')) != std::string_view::npos && plus + 1 < name.size();) {
    const std::string_view mod = name.substr(0, plus);
    if (mod == "ctrl") {
      // Only the left-hand modifier bits are set; a test against a combined mask such as
      // KMOD_SHIFT matches them too.
      key.mod |= KMOD_LCTRL;
    } else if (mod == "shift") {
      key.mod |= KMOD_LSHIFT;
    } else if (mod == "alt") {
      key.mod |= KMOD_LALT;
    } else {
      return std::nullopt;
    }
    name.remove_prefix(plus + 1);
  }
  const auto it = KeyNames().find(name);
  if (it == KeyNames().end()) return std::nullopt;
  // The scancode stays 0, so a handler has to go by sym and mod.
  key.sym = it->second;
  return key;
}

// A widget a press could reach: it reacts, shows, and every group above it takes input.
bool Pressable(const eng::Node& n) {
  const auto* widget = n.GetComponent<eng::Selectable>();
  if (!widget || !widget->interactable() || !n.ActiveInHierarchy()) return false;
  // The walk begins at the node itself, so a group on the widget counts as well as those above it,
  // and a single closed or fully transparent one is enough to rule it out.
  for (const eng::Node* a = &n; a; a = a->parent())
    if (const auto* g = a->GetComponent<eng::CanvasGroup>(); g && (!g->interactable() || !g->blocks_raycasts() || g->alpha() <= 0))
      return false;
  return true;
}

// The middle of the rectangle, which is the node's origin only if the rectangle is centred on it:
// with r.x = 0 and w = 100 the local x is 50.
eng::Vec2 WorldCentre(const eng::Node& n) {
  const eng::Rect r = n.LocalRect();
  return n.LocalToWorld().Apply({r.x + r.w / 2, r.y + r.h / 2});
}

// Compares in the node's own space, so a rotated or scaled node is tested by its true outline.
// Points on the edge count as inside.
bool Inside(const eng::Node& n, eng::Vec2 world) {
  const eng::Vec2 p = n.WorldToLocal(world);
  const eng::Rect r = n.LocalRect();
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// Its centre is on screen and not clipped away by a scroll view's viewport.
bool Shown(const eng::Node& n, eng::Vec2 screen) {
  const eng::Vec2 c = WorldCentre(n);
  // The world's origin is the middle of the screen, hence the half sizes: 800 pixels across allow
  // x from -400 to 400.
  if (std::fabs(c.x) > screen.x / 2 || std::fabs(c.y) > screen.y / 2) return false;
  for (const eng::Node* a = n.parent(); a; a = a->parent())
    if (a->GetComponent<eng::RectMask>() && !Inside(*a, c)) return false;
  return true;
}

eng::Node* FindPressable(eng::Node& root, const std::string& name, eng::Vec2 screen) {
  eng::Node* found = nullptr;
  root.ForEach([&](eng::Node& n) {
    // Keeps the first match in the order of the walk. A namesake that is disabled or out of sight
    // is passed over, so a later one can still be found.
    if (!found && n.name() == name && Pressable(n) && Shown(n, screen)) found = &n;
  });
  return found;
}

// The hint list as [card id, target column] pairs, in order.
nlohmann::json HintState(const GameScene& scene) {
  nlohmann::json list = nlohmann::json::array();
  const GameHints* hints = scene.hints();
  // No hint object and an empty hint list look the same to the script: both give [].
  if (!hints) return list;
  for (const HintAction& h : hints->hintActions())
    list.push_back({h.card ? h.card->GetId() : -1, scene.game().GetGameHeapIndex(h.heap)});
  return list;
}

}  // namespace

GameScriptHost::GameScriptHost(eng::App& app, GameScene& scene) : app_(app), scene_(scene) {}

// The pointer calls pass each point twice, converted to scene coordinates and as the window pixels
// it came from.
void GameScriptHost::PointerDown(float x, float y) { app_.input().PointerDown(app_.ScreenToScene({x, y}), {x, y}); }
void GameScriptHost::PointerMove(float x, float y) { app_.input().PointerMove(app_.ScreenToScene({x, y}), {x, y}); }
void GameScriptHost::PointerUp(float x, float y) { app_.input().PointerUp(app_.ScreenToScene({x, y}), {x, y}); }

std::optional<std::pair<float, float>> GameScriptHost::CardCenter(int id) const {
  // The id is used as an index into the cards, so the range check has to come first.
  if (id < 0 || id >= TableModel::kCardCount) return std::nullopt;
  const eng::Node* node = scene_.game().AllCards()[id].node();
  if (!node) return std::nullopt;
  const eng::Vec2 screen = app_.ScreenSize();
  // Grab a card low on its face so the press lands on it even when the next card overlaps it.
  const eng::Rect r = node->LocalRect();
  // Local y grows upward, so this point is near the card's top edge: with r.y = -75 and h = 150 it
  // lies at 63, 12 below the top at 75, in the strip left showing when the next card covers the
  // lower part.
  const eng::Vec2 grab = node->LocalToWorld().Apply({r.x + r.w / 2, r.y + r.h * 0.92f});
  return std::pair{grab.x + screen.x / 2, screen.y / 2 - grab.y};
}

std::optional<std::pair<float, float>> GameScriptHost::ColumnDropPoint(int column) const {
  if (column < 0 || column >= TableModel::kColumnCount) return std::nullopt;
  GameHeap& gh = scene_.game().GHS()[column];
  // The position is in the space of the column node's parent, whose transform takes it to the
  // world. With no such parent it is used as a world position directly.
  const eng::Vec3 local = gh.Pos(nullptr);
  const eng::Node* parent = gh.node() ? gh.node()->parent() : nullptr;
  const eng::Vec2 w = parent ? parent->LocalToWorld().Apply({local.x, local.y}) : eng::Vec2{local.x, local.y};
  const eng::Vec2 screen = app_.ScreenSize();
  const float cardH = scene_.game().CardSize().y;
  // The drop point is 0.42 of a card's height above that position: with w.y = 50, a card 100 high
  // and a screen 600 high, y is 300 - 92 = 208.
  return std::pair{w.x + screen.x / 2, screen.y / 2 - (w.y + cardH * 0.42f)};
}

// True means that the key was queued or handed over, not that anything reacted to it; an unknown
// name gives false. Only the key-down is sent, with no release after it.
bool GameScriptHost::Key(const std::string& name) {
  if (name == "back") {
    // Through the event queue, as the key itself arrives: the next frame reads it.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    return SDL_PushEvent(&e) == 1;
  }
  const std::optional<SDL_Keysym> key = ParseKey(name);
  if (!key) return false;
  SDL_KeyboardEvent e{};
  e.type = SDL_KEYDOWN;
  e.state = SDL_PRESSED;
  e.keysym = *key;
  // The app's own key path: the keyboard's focus first, then the desktop keys.
  if (app_.on_key) {
    app_.on_key(e);
  } else {
    // With no handler on the app the controller gets the key directly.
    scene_.controller().OnKey(e);
  }
  return true;
}

bool GameScriptHost::Text(const std::string& text) {
  // Through the event queue in pieces that fit an event, as typed text arrives.
  constexpr size_t kPiece = sizeof(SDL_TextInputEvent::text) - 1;
  // Steps through the text in bytes, one event per piece: with room for 31 bytes, 70 go out as 31,
  // 31 and 8. An empty text queues nothing and succeeds.
  for (size_t at = 0; at < text.size(); at += kPiece) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // string::copy writes no terminator; the zeroed event and the one byte kept back from kPiece
    // provide it.
    text.copy(e.text.text, kPiece, at);
    // Pieces queued before a failure stay in the queue.
    if (SDL_PushEvent(&e) != 1) return false;
  }
  return true;
}

void GameScriptHost::Resize(int width, int height) { app_.Resize(width, height); }
void GameScriptHost::Pause() { app_.SetBackground(true); }
void GameScriptHost::Resume() { app_.SetBackground(false); }
void GameScriptHost::Quit() { app_.Quit(); }

std::optional<std::string> GameScriptHost::Deal(int difficulty, const std::vector<int>& order) {
  if (difficulty < 0 || difficulty > 2) return "deal: difficulty must be 0, 1 or 2";
  // Both arguments are checked before anything changes, so a refused deal leaves the setting and
  // the table as they were. A returned string is the error; none means that the deal was started.
  const auto deal = MakeDealOrder(order);
  if (!deal) return "deal: the ids must be 0 to 47, each once";
  // The difficulty and the order must be set before NewRandomGame starts the deal meant to use
  // them. The difficulty is written to the setting itself and is not put back afterwards.
  DataManager::Instance().SetSettingDifficulty(difficulty);
  scene_.game().SetNextDealOrder(*deal);
  scene_.controller().NewRandomGame();
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::DealNumber(int difficulty, const std::string& number) {
  if (difficulty < 0 || difficulty > 2) return "dealnumber: difficulty must be 0, 1 or 2";
  // Works as Deal does, but with a number that arrives as text and is checked here before the
  // setting is touched.
  const auto parsed = ParseDealNumber(number);
  if (!parsed) return "dealnumber: a deal number is a whole number from 0 to 4294967295";
  DataManager::Instance().SetSettingDifficulty(difficulty);
  scene_.game().SetNextDealNumber(*parsed);
  scene_.controller().NewRandomGame();
  return std::nullopt;
}

nlohmann::json GameScriptHost::Solve() { return SolveAnswer(scene_.game().Table()); }

bool GameScriptHost::ReadyToDeal() const {
  const GameStateMachine* machine = scene_.controller().gameStateMachine();
  const auto* current = machine ? machine->GetCurrentState() : nullptr;
  // Any state but Init will do, so a game in the middle of a move or a stock deal counts as ready
  // too.
  return current && current->ID() != Id(GameState::Init);
}

bool GameScriptHost::ShowRewardVideo() {
  RewardVideo& videos = scene_.rewardVideo();
  if (!videos.IsRewardLoaded()) return false;
  // The callbacks hold the shared counters and not the host, so they may run after the host is
  // gone. The true returned below says only that the video was asked for; its outcome shows up
  // later under "scriptVideo" in State.
  videos.ShowRewardVideo([counts = videos_] { ++counts->rewards; }, [counts = videos_] { ++counts->dismissals; });
  return true;
}

bool GameScriptHost::AdvanceClock(double seconds) {
  scene_.services().AdvanceClock(seconds);
  return true;
}

bool GameScriptHost::Screenshot(const std::string& path) { return app_.Screenshot(path); }

std::vector<std::string> GameScriptHost::TakeLog() {
  // Copied before the clear, which is why a line handed out by one call does not come back in the
  // next.
  std::vector<std::string> lines = log_->lines();
  log_->Clear();
  return lines;
}

std::optional<std::pair<float, float>> GameScriptHost::ButtonCenter(const std::string& name) const {
  UIManager& ui = scene_.ui();
  // The top panel, then the backdrop beneath it; with no panel open, the bars and the rest of
  // the interface.
  std::vector<eng::Node*> places;
  // A house video or promotion covers everything else.
  if (eng::Node* ads = app_.scene().root().Find("Ads")) places.push_back(ads);
  if (UIPanelBase* top = ui.TopPanel()) {
    // The order of the list is the order of preference: a name found in the panel wins over the
    // same name in the backdrop.
    places.push_back(&top->node());
    if (UIPanelBase* mask = ui.PanelIfCreated(UIPanelType::mask)) places.push_back(&mask->node());
  } else if (eng::Node* layer = ui.LayerPanel()) {
    // The search starts from the layer's parent so that it takes in the layer's siblings as well.
    places.push_back(layer->parent());
  }
  const eng::Vec2 screen = app_.ScreenSize();
  eng::Node* button = nullptr;
  for (eng::Node* where : places)
    if (!button) button = FindPressable(*where, name, screen);
  if (!button) return std::nullopt;
  // Only the first match is tried: if it is covered all over, the answer is none, even if another
  // widget has the same name.
  const auto at = ReachablePoint(*button);
  if (!at) return std::nullopt;
  return std::make_pair(at->x + screen.x / 2, screen.y / 2 - at->y);
}

std::optional<eng::Vec2> GameScriptHost::ReachablePoint(eng::Node& button) const {
  const auto* widget = button.GetComponent<eng::PointerHandler>();
  const auto reaches = [&](eng::Vec2 world) {
    // A hit often lands on a child such as a label, so the walk goes up to the nearest pointer
    // handler. The press would go there, and it must be this widget's own.
    for (const eng::Node* n = app_.input().HitTest(world); n; n = n->parent())
      if (const auto* handler = n->GetComponent<eng::PointerHandler>()) return handler == widget;
    return false;
  };
  // The centre first; a widget partly covered (a backdrop under a panel) is pressed where it shows.
  const eng::Rect r = button.LocalRect();
  const eng::Affine m = button.LocalToWorld();
  constexpr int kSteps = 8;
  // Tries a 9 x 9 grid in growing squares around the middle, so a point near the centre is
  // preferred. Ring 0 is cell (4, 4) alone, ring 1 covers cells 3 to 5, and ring 4 covers 0 to 8.
  // Inner cells are tested again in each larger ring, which makes 165 hit tests at most.
  for (int ring = 0; ring <= kSteps / 2; ++ring)
    for (int i = kSteps / 2 - ring; i <= kSteps / 2 + ring; ++i)
      for (int j = kSteps / 2 - ring; j <= kSteps / 2 + ring; ++j) {
        // The half step keeps the points off the edges: a widget 90 wide is tried at 5, 15 and so
        // on up to 85.
        const float fx = (static_cast<float>(i) + 0.5f) / (kSteps + 1), fy = (static_cast<float>(j) + 0.5f) / (kSteps + 1);
        const eng::Vec2 world = m.Apply({r.x + r.w * (ring == 0 ? 0.5f : fx), r.y + r.h * (ring == 0 ? 0.5f : fy)});
        if (reaches(world)) return world;
      }
  return std::nullopt;
}

bool GameScriptHost::Drop(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // The event owns its path: whoever takes a drop event releases it with SDL_free, so it needs a
  // copy from SDL's own allocator.
  e.drop.file = SDL_strdup(path.c_str());
  e.drop.windowID = app_.window() ? SDL_GetWindowID(app_.window()) : 0;
  if (SDL_PushEvent(&e) == 1) {
    // The count the scene reaches once it has taken this file: after two earlier drops it is 3,
    // and DropBusy holds until DroppedFiles gets there.
    drops_ = scene_.DroppedFiles() + 1;
    return true;
  }
  // The event was not queued, so the copy still belongs to this call.
  SDL_free(e.drop.file);
  return false;
}

// The second test covers the time after the file has been taken, while the scene is still busy
// with a picture.
bool GameScriptHost::DropBusy() const { return scene_.DroppedFiles() < drops_ || scene_.TakingPicture(); }
namespace {

// Whether the bottom bar is up (or going up), and the time the top bar shows.
nlohmann::json BarsState(const GameScene& scene) {
  // Either bar may be null; the script then reads false and an empty time.
  const UIBottomPanel* bottom = scene.bottomBar();
  const UITopPanel* top = scene.topBar();
  const eng::Text* time = top ? top->text_time() : nullptr;
  return {{"bottomShown", bottom && bottom->isShow()}, {"timeText", time ? time->text() : ""}};
}

}  // namespace

nlohmann::json GameScriptHost::State() const {
  Game& g = scene_.game();
  nlohmann::json columns = nlohmann::json::array(), stock = nlohmann::json::array(), slots = nlohmann::json::array(),
                 cards = nlohmann::json::array(), panels = nlohmann::json::array();
  // Columns are listed in table order, so a place in this array is the column number that
  // ColumnDropPoint takes.
  for (const GameHeap& gh : g.GHS())
    columns.push_back({{"unKnow", Ids(gh.UnKnow())}, {"unMove", Ids(gh.UnMove())}, {"canMove", Ids(gh.CanMove())},
                       {"unMoveShow", Ids(gh.UnMoveShow())}});
  for (const StandbyHeap& sh : g.SHS()) stock.push_back({{"isNull", sh.IsNull()}, {"cards", Ids(sh.List())}});
  for (const CompleteHeap& ch : g.CHS()) slots.push_back(Ids(ch.List()));
  for (const Card& c : g.AllCards()) {
    nlohmann::json card = {{"id", c.GetId()}, {"front", c.Front()}};
    // Adds x, y, w and h to the card's own object instead of nesting them.
    card.update(ScreenRect(app_, c.node()));
    cards.push_back(card);
  }
  nlohmann::json stack = nlohmann::json::array();
  for (UIPanelType t : scene_.ui().OpenPanels()) {
    panels.push_back(static_cast<int>(t));
    // Inserting at the front reverses the order: open panels 3, 7 give "panels" [3, 7] and
    // "panelStack" [7, 3].
    stack.insert(stack.begin(), static_cast<int>(t));
  }
  const DataManager& data = DataManager::Instance();
  const nlohmann::json settings = {{"difficulty", data.SettingDifficulty()},   {"sound", data.SettingSoundControl()},
                                   {"lockOrientation", data.SettingLockOrientation()}, {"tapMove", data.SettingTapMove()},
                                   {"winAni", data.SettingWinAnimation()},   {"autoHint", data.SettingAutoHint()},
                                   {"leftHand", data.SettingLeftHandMode()}};
  nlohmann::json message = {{"text", ""}, {"alpha", 0}};
  // A dynamic_cast of null is null, so without a message strip the empty default above stays.
  if (const auto* strip = dynamic_cast<const UIMessage*>(scene_.ui().uiMessage()))
    message = {{"text", strip->text()}, {"alpha", strip->alpha()}};
  nlohmann::json tutorialPage = nullptr;
  const auto* guide = dynamic_cast<const UINoviceGuide*>(scene_.ui().PanelIfCreated(UIPanelType::noviceguide));
  if (guide) tutorialPage = guide->Index();
  const GameStateMachine* machine = scene_.controller().gameStateMachine();
  const auto* current = machine ? machine->GetCurrentState() : nullptr;
  const WinAnimtionManage* celebrations = WinAnimtionManage::Instance();
  nlohmann::json winPanel = nullptr;
  // Filled only while the win panel is on top, so figures from an earlier win are not reported
  // during play. Moves and score come from the game, the rest from the panel.
  if (scene_.ui().GetTop() == UIPanelType::win)
    if (const auto* win = dynamic_cast<const UIWinPanel*>(scene_.ui().PanelIfCreated(UIPanelType::win)))
      winPanel = {{"time", win->timeText()},       {"moves", g.Moves()},
                  {"score", g.Scores()},           {"best", win->hightScore},
                  {"award", win->award()},         {"video", win->videoShown()},
                  {"newRecord", win->newRecordShown()}, {"tips", win->tipsShown()}};
  nlohmann::json record = nullptr;
  // Looked up by GameDifficult, as "difficulty" below is, whereas "settings" reports
  // SettingDifficulty. With no statistics for it the record stays null.
  if (const DataManager::Statistics* stats = DataManager::Instance().StatisticsOf(data.GameDifficult()))
    record = {{"won", stats->GameWon()}, {"best", stats->HightestScore()}};
  nlohmann::json coinStrip = nullptr;
  if (const auto* strip = dynamic_cast<const UICoinCount*>(scene_.ui().PanelIfCreated(UIPanelType::coincount)))
    coinStrip = {{"text", strip->text()}, {"references", strip->references()}, {"x", strip->x()}};
  nlohmann::json bars = BarsState(scene_);
  // The keys are present whatever the game is doing: -1 stands for no current state or no
  // celebrations, and null for a panel, record or deal number that is not there.
  return {{"bars", bars},
          {"state", current ? static_cast<int>(current->ID()) : -1},
          {"coins", data.CoinCount()},
          {"wands", data.MagicCount()},
          {"celebration", celebrations ? celebrations->Playing() : -1},
          {"winPanel", winPanel},
          {"coinStrip", coinStrip},
          {"record", record},
          {"playing", g.Playing()},
          {"canPlay", g.CanPlay()},
          {"score", g.Scores()},
          {"moves", g.Moves()},
          {"time", g.TimesSet()},
          {"steps", g.steps()},
          {"canUndo", !g.Actions().empty()},
          {"canRedo", g.CanRedo()},
          {"layout", scene_.layout().CurrentLayout()},
          {"difficulty", DataManager::Instance().GameDifficult()},
          {"dealNumber", g.DealNumber() ? nlohmann::json(*g.DealNumber()) : nlohmann::json(nullptr)},
          {"verdict", VerdictJson(scene_.solverWatch())},
          {"panels", panels},
          {"panelStack", stack},
          {"settings", settings},
          {"message", message},
          {"tutorialPage", tutorialPage},
          {"ads", scene_.services().AdsState()},
          {"scriptVideo", {{"rewards", videos_->rewards}, {"dismissals", videos_->dismissals}}},
          {"theme", ThemeState(data)},
          {"columns", columns},
          {"stock", stock},
          {"slots", slots},
          {"cards", cards},
          {"hints", HintState(scene_)},
          {"hinting", scene_.hints() && scene_.hints()->hinting()},
          {"autoHintTimer", scene_.hints() ? scene_.hints()->autoHintTimer() : 0.0f},
          {"magic", data.MagicCount()},
          {"usedMagic", data.UsedMagicCount()}};
}

std::optional<std::string> GameScriptHost::Celebrate(int index) {
  WinAnimtionManage* celebrations = WinAnimtionManage::Instance();
  if (!celebrations) return "celebrate: no celebrations in this scene";
  // The message spells out the upper limit, so it has to be edited along with kEntryCount.
  if (index < 0 || index >= WinAnimtionManage::kEntryCount) return "celebrate: the index must be 0 to 23";
  // On a table still in play a glowing hint card would show through the celebration, as a won
  // game's never does.
  if (scene_.hints()) scene_.hints()->StopHint();
  // By this point the hint has been stopped, and a failed start does not bring it back.
  if (!celebrations->PlayEntry(index, {})) return "celebrate: celebration " + std::to_string(index) + " did not start";
  return std::nullopt;
}
