/*
 * Builds panels from templates on demand, keeps them by id and tracks the open ones on a stack.
 * Open asks PanelFor for the panel, which reuses a living one or has CreatePanel instantiate,
 * check, bind and lay out a new one. The stack also drives the mask and the banner ad, which
 * switch as it turns from empty to filled and back. A won game passes through WinAni,
 * PlayWinBanner, WinUI and WaitItADOver, each starting the next, and ends in an ordinary Open.
 * Nodes and panels are held by handles and tested before use, because the scene may destroy them
 * first.
 */
#include "ui/ui_manager.h"

#include <string_view>

#include "engine/assets.h"
#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/selectable.h"
#include "engine/template.h"
#include "flow/delay_manager.h"
#include "ui/feedback_prompt.h"
#include "ui/ui_black_mask.h"
#include "ui/ui_panel.h"

namespace {

UIManager* instance = nullptr;

// A CloseAll that takes more steps than this is fighting panels that open others while closing.
constexpr int kCloseAllLimit = 256;
constexpr float kMessageTime = 2.0f;
// The two banner times apply when the template carries no data, or data without the matching key.
constexpr float kBannerShowTime = 0.5f;
constexpr float kBannerHoldTime = 1.5f;
constexpr float kWinAniReleaseDelay = 5.0f;

std::string PanelLabel(UIPanelType type) {
  return "panel \"" + std::string(UIPanelTypeName(type)) + "\" (" + std::to_string(static_cast<int>(type)) + ")";
}

// Looks at the root's children by name, so a layer placed in the scene wins over a new one.
// Anchors from 0 to 1 with a zero size delta make a new layer follow the root's size.
eng::Node& FindOrAddLayer(eng::Node& root, std::string_view name) {
  for (const auto& child : root.children())
    if (child->name() == name) return *child;
  eng::Node* layer = root.AddChild(std::string(name));
  layer->set_anchors({0, 0}, {1, 1});
  layer->set_size_delta({0, 0});
  return *layer;
}

}  // namespace

// The null services are members declared ahead of the references, so they already exist when a
// missing service falls back to them.
UIManager::UIManager(eng::Node& root, eng::TweenManager& tweens, eng::TaskRunner& tasks, UIManagerServices services)
    : tweens_(tweens),
      tasks_(tasks),
      panels_(services.panels ? *services.panels : nullPanels_),
      ads_(services.ads ? *services.ads : nullAds_),
      layout_(services.layout ? *services.layout : nullLayout_),
      background_(services.background, nullBackground_),
      cards_(services.cards ? *services.cards : nullCards_),
      assets_(services.assets),
      inFirstSendCardState_(std::move(services.inFirstSendCardState)),
      initShell_(std::move(services.initShell)),
      bindTemplate_(std::move(services.bindTemplate)) {
  auto* group = root.GetComponent<eng::CanvasGroup>();
  uiGr_ = group ? group : root.AddComponent<eng::CanvasGroup>();
  layerBase_ = &FindOrAddLayer(root, "LayerBase");
  layerPanel_ = &FindOrAddLayer(root, "LayerPanel");
  layerWinAni_ = &FindOrAddLayer(root, "LayerWinAni");
  layerMessge_ = &FindOrAddLayer(root, "LayerMessge");
  instance = this;
}

// The wait task runs a member coroutine that reads ads_ and opens panels, so it has to stop before
// the manager's members go.
UIManager::~UIManager() {
  if (waitTask_) tasks_.Stop(waitTask_);
  if (winAniTween_) winAniTween_->Kill();
  // Cleared only when it still points here: a manager constructed later has replaced it and must
  // stay published.
  if (instance == this) instance = nullptr;
}

UIManager* UIManager::Instance() { return instance; }

// Takes effect when the panel is next built; one already in dicPanel_ keeps the code it was made
// with.
void UIManager::SetPanelCreator(UIPanelType type, PanelCreator creator, std::vector<std::string> requiredWidgets) {
  creators_[type] = std::move(creator);
  requiredWidgets_[type] = std::move(requiredWidgets);
}

// A widget counts only when one node has both the name and a Selectable; a plain picture of the
// same name does not satisfy it. An id with no list registered passes with any template.
std::optional<std::string> UIManager::MissingWidget(UIPanelType type, eng::Node& root) const {
  auto it = requiredWidgets_.find(type);
  if (it == requiredWidgets_.end()) return std::nullopt;
  for (const std::string& name : it->second) {
    bool found = false;
    root.ForEach([&](eng::Node& n) {
      if (!found && n.name() == name && n.GetComponent<eng::Selectable>()) found = true;
    });
    if (!found) return name;
  }
  return std::nullopt;
}

void UIManager::SetMessageCreator(MessageCreator creator) { messageCreator_ = std::move(creator); }

// --- panels and the stack ---

UIPanelBase* UIManager::PanelFor(UIPanelType type) {
  if (auto it = dicPanel_.find(type); it != dicPanel_.end()) {
    if (auto* panel = it->second.Get()) return panel;
    // The panel was destroyed along with its node, so the stale entry is dropped and a new panel
    // built.
    dicPanel_.erase(it);
  }
  return CreatePanel(type);
}

// Every failure returns before the panel is registered, and destroys the root if there is one, so
// no half-built panel stays in the layer and the next request tries again.
UIPanelBase* UIManager::CreatePanel(UIPanelType type) {
  auto* layer = layerPanel_.Get();
  if (!layer) {
    eng::LogError("UIManager: the panel layer is gone; no " + PanelLabel(type));
    return nullptr;
  }
  const auto pfb = panels_.PanelPfb(type);
  if (!pfb) {
    eng::LogError("UIManager: no template for " + PanelLabel(type));
    return nullptr;
  }
  eng::Node* root = eng::Instantiate(*pfb, *layer);
  // Checked before the panel's code is attached, so that code can count on finding its buttons.
  if (auto missing = MissingWidget(type, *root)) {
    eng::LogError("UIManager: the template " + pfb->file() + " of " + PanelLabel(type) + " has no button or switch \"" +
                  *missing + "\"");
    root->Destroy();
    return nullptr;
  }
  if (bindTemplate_) bindTemplate_(*root);
  UIPanelBase* panel = AttachPanel(type, *root);
  if (!panel) {
    eng::LogError("UIManager: the code of " + PanelLabel(type) + " made no panel");
    root->Destroy();
    return nullptr;
  }
  if (panel->Type() != type) eng::LogError("UIManager: " + PanelLabel(type) + " reports another id");
  panel->Bind(*this);
  // Registered before its Init runs, so an Init that asks for its own panel gets this one.
  dicPanel_[type] = panel;
  RunCreationSteps(type, *panel, *root);
  layout_.ApplyOwn(*root);
  return panel;
}

UIPanelBase* UIManager::AttachPanel(UIPanelType type, eng::Node& root) {
  // An empty creator counts as none and falls through to the default panels.
  if (auto it = creators_.find(type); it != creators_.end() && it->second) return it->second(root);
  if (type == UIPanelType::mask) return root.AddComponent<UIBlackMask>();
  return root.AddComponent<UIPlainPanel>(type);
}

// The first group has its layout applied beneath the root before Init runs. Ids under default get
// no Init call here, so a new panel that relies on Init needs a case of its own.
void UIManager::RunCreationSteps(UIPanelType type, UIPanelBase& panel, eng::Node& root) {
  switch (type) {
    case UIPanelType::settings:
    case UIPanelType::theme:
    case UIPanelType::win:
    case UIPanelType::noviceguide:
      layout_.ApplyBeneath(root);
      panel.Init();
      break;
    case UIPanelType::mask:
      // The mask is built on the first Open, after the panel that caused it; moving it to the
      // front of the child list puts it behind that panel.
      root.SetAsFirstSibling();
      break;
    case UIPanelType::confirm:
    case UIPanelType::getcoin:
    case UIPanelType::usemagic:
      panel.Init();
      break;
    default:
      break;
  }
}

UIPanelBase* UIManager::Top() const { return stack_.empty() ? nullptr : stack_.back().Get(); }

// With A open, opening a non-overlay B closes A but leaves it on the stack, giving [A, B]; the
// later Close of B finds A there and opens it again. An overlay B leaves A open beneath it.
void UIManager::Open(UIPanelType type) {
  if (type == UIPanelType::mask) {
    eng::LogError("UIManager: the mask opens beneath the panels by itself and is never pushed");
    return;
  }
  UIPanelBase* panel = PanelFor(type);
  if (!panel) {
    eng::LogError("UIManager: " + PanelLabel(type) + " not opened");
    return;
  }
  // Opening the mask or closing the old top runs panel code that may destroy this panel, so it is
  // held by a handle and tested again before its own Open.
  const eng::Handle<UIPanelBase> opened(panel);
  if (stack_.empty()) {
    ads_.SetBannerHideNotLogic();
    if (auto* mask = PanelFor(UIPanelType::mask)) mask->Open();
  } else if (!IsOverlayPanel(type)) {
    if (auto* top = Top()) top->Close();
  }
  if (!opened) return;
  panel->Open();
  stack_.push_back(opened);
}

void UIManager::Close() {
  if (stack_.empty()) {
    eng::LogWarn("UIManager: Close with no panel open");
    return;
  }
  // Taken before the pop to detect a panel that opens another from its Close. With two panels
  // open, before is 2, the pop leaves 1 and such an Open brings it back to 2; the new panel is
  // then already showing, and reopening the top would repeat its Open.
  const size_t before = stack_.size();
  UIPanelBase* closed = stack_.back().Get();
  const bool overlay = closed && IsOverlayPanel(closed->Type());
  // Popped before its Close runs, so the panel's code sees the stack without it. If it was the
  // last and opens another, Open finds an empty stack and sets up the mask and banner afresh.
  stack_.pop_back();
  if (closed) closed->Close();
  if (stack_.empty()) {
    if (auto* mask = PanelFor(UIPanelType::mask)) mask->Close();
    ads_.SetBannerShowNotLogic();
    return;
  }
  if (overlay || stack_.size() == before) return;
  if (auto* top = Top()) top->Open();
}

void UIManager::CloseAll() {
  for (int step = 0; !stack_.empty(); ++step) {
    // Reached after 256 calls of Close with panels still on the stack.
    if (step == kCloseAllLimit) {
      eng::LogError("UIManager: CloseAll gave up; panels keep opening others while closing");
      return;
    }
    Close();
  }
}

UIPanelType UIManager::GetTop() const {
  const auto* top = Top();
  // Open refuses to push the mask, so its id can stand for no panel. A top panel that has been
  // destroyed gives the same answer.
  return top ? top->Type() : UIPanelType::mask;
}

std::vector<UIPanelType> UIManager::OpenPanels() const {
  std::vector<UIPanelType> ids;
  // Entries whose panel was destroyed are left out, so the result can be shorter than the stack; a
  // panel pushed twice is listed twice.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (const auto* panel = it->Get()) ids.push_back(panel->Type());
  return ids;
}

// --- start-up, the win sequence, messages, drags ---

void UIManager::Init() {
  auto* base = layerBase_.Get();
  if (initShell_ && base) {
    initShell_(*base);
    return;
  }
  eng::LogOnce(eng::LogLevel::Debug, "ui.init-shell", "UIManager: no bars or floating window to set up yet");
}

// The banner is remembered only once it is fully built, so a failed attempt is repeated at the
// next win.
eng::Node* UIManager::Go_winAni() {
  if (auto* banner = go_winAni_.Get()) return banner;
  auto* layer = layerWinAni_.Get();
  if (!assets_ || !layer) {
    eng::LogError("UIManager: no asset folder or layer for the win banner");
    return nullptr;
  }
  eng::Archive* archive = assets_->Open("winani");
  if (!archive) return nullptr;
  const auto pfb = archive->LoadTemplate("winAni");
  if (!pfb) return nullptr;
  eng::Node* banner = eng::Instantiate(*pfb, *layer);
  // Its texts and its fit to the screen, as a panel's.
  if (bindTemplate_) bindTemplate_(*banner);
  banner->SetActive(false);
  go_winAni_ = banner;
  if (auto* delays = DelayManager::Instance()) {
    // The delayed call captures the asset folder and not the manager, which may be gone by the
    // time it runs.
    eng::Assets* assets = assets_;
    delays->DelayCallBack(kWinAniReleaseDelay, [assets] { assets->Release("winani"); });
  }
  return banner;
}

void UIManager::WinAni() {
  CloseAll();
  eng::Node* banner = Go_winAni();
  if (!banner) {
    eng::LogWarn("UIManager: no win banner; going on to the win panel");
    WinUI();
    return;
  }
  banner->SetActive(true);
  PlayWinBanner(*banner);
}

// With the default times the banner grows for 0.5 s and holds for 1.5 s, so WinUI follows after 2
// s. OutBack overshoots full size a little before settling.
void UIManager::PlayWinBanner(eng::Node& banner) {
  eng::Node* target = banner.ChildCount() > 0 ? banner.Child(0) : &banner;
  const auto* data = target->GetComponent<eng::NodeData>();
  const float showTime = data ? data->Float("showTime", kBannerShowTime) : kBannerShowTime;
  const float holdTime = data ? data->Float("holdTime", kBannerHoldTime) : kBannerHoldTime;
  // A sequence still running from an earlier win would scale the same node and lead to a second
  // WinUI.
  if (winAniTween_) winAniTween_->Kill();
  target->set_local_scale({0, 0, 1});
  auto grow = tweens_.Scale(target, {1, 1, 1}, showTime);
  grow->SetEase(eng::Ease::OutBack);
  auto sequence = tweens_.NewSequence();
  sequence->Append(grow).AppendInterval(holdTime);
  // Holds a handle, so a sequence that outlives the manager ends without calling it.
  sequence->OnComplete([self = eng::Handle<UIManager>(this)] {
    if (auto* ui = self.Get()) ui->WinUI();
  });
  winAniTween_ = sequence;
}

void UIManager::WinUI() {
  if (auto* banner = go_winAni_.Get()) banner->SetActive(false);
  winAniTween_.reset();
  ads_.ShowItWinAni();
  // Two waits running together would each open a panel, so the earlier one is stopped.
  if (waitTask_) tasks_.Stop(waitTask_);
  waitTask_ = tasks_.Start(layerPanel_.Get(), WaitItADOver());
}

eng::Task UIManager::WaitItADOver() {
  while (ads_.IsShowItAD()) co_await eng::NextFrame{};
  // Asking the feedback panel builds it if needed but does not open it; if it cannot be built, the
  // win panel is opened.
  auto* feedback = GetPanel<FeedbackPrompt>(UIPanelType::feedback);
  Open(feedback && feedback->CanShowFB() ? UIPanelType::feedback : UIPanelType::win);
}

void UIManager::ShowMessage(const std::string& str) {
  if (auto* strip = MessageStripFor()) {
    strip->Show(str, kMessageTime);
    return;
  }
  eng::LogInfo("UIManager: message not shown: " + str);
}

MessageStrip* UIManager::MessageStripFor() {
  // uiMessage_ is a plain pointer into messageNode_, so it may be used only while that handle
  // still finds its node. Once the node is gone, the pointer is cleared and a new strip built.
  if (messageNode_ && uiMessage_) return uiMessage_;
  uiMessage_ = nullptr;
  auto* layer = layerMessge_.Get();
  if (!messageCreator_ || !layer) {
    eng::LogOnce(eng::LogLevel::Warn, "ui.no-message-strip", "UIManager: no message strip code yet");
    return nullptr;
  }
  const auto pfb = panels_.MessagePanel();
  if (!pfb) {
    eng::LogError("UIManager: no template for the message strip");
    return nullptr;
  }
  eng::Node* root = eng::Instantiate(*pfb, *layer);
  if (bindTemplate_) bindTemplate_(*root);
  uiMessage_ = messageCreator_(*root);
  if (!uiMessage_) {
    eng::LogError("UIManager: the message strip's code made no strip");
    root->Destroy();
    return nullptr;
  }
  // Stored last, since uiMessage() takes a living node as the sign that the strip is ready.
  messageNode_ = root;
  return uiMessage_;
}

void UIManager::SetGraphicRaycaster(const Card* c) {
  // One flag drives all three switches: a dragged card turns them off, null turns them on. The
  // card is passed along so that it can be exempted.
  const bool on = c == nullptr;
  if (auto* group = uiGr_.Get()) group->set_blocks_raycasts(on);
  background_->SetRaycastTarget(on);
  cards_.SetCardsRaycastTarget(on, c);
}

// Calling an empty std::function throws, so a missing hook is tested first and answers false.
bool UIManager::InFirstSendCardState() const { return inFirstSendCardState_ && inFirstSendCardState_(); }
