#pragma once
// The panel manager: owns the interface layers of the game screen, creates every panel from its
// template the first time it is asked for and keeps it for the run, keeps the open panels on a
// stack above one shared backdrop (the mask panel), runs the short sequence from a won game to
// the win panel, shows one-line messages, and switches pointer input off for everything but the
// dragged card during a card drag. One per game scene, reached through Instance().
//
// Every operation runs on the main thread and takes effect at once, in the order of its steps,
// so a panel may open and close panels from its own buttons, its Open and its Close: nothing
// here holds on to a stack position across a call into a panel.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/interface_handle.h"
#include "engine/node.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "ui/message_strip.h"
#include "ui/panel_ad_policy.h"
#include "ui/panel_layout_pass.h"
#include "ui/panel_source.h"
#include "ui/raycast_target.h"
#include "ui/ui_panel_base.h"
#include "ui/ui_panel_type.h"

namespace eng {
class Assets;
class CanvasGroup;
}  // namespace eng

class Card;

// The parts of the game the manager calls. Each must outlive the manager; a missing one is
// replaced by its null default.
struct UIManagerServices {
  PanelSource* panels = nullptr;
  PanelAdPolicy* ads = nullptr;
  PanelLayoutPass* layout = nullptr;
  RaycastTarget* background = nullptr;
  CardRaycastTargets* cards = nullptr;
  // The asset folder holding the "winani" archive of the win banner; none: no banner. It must
  // outlive the scene, whose delayed calls release the archive.
  eng::Assets* assets = nullptr;
  // Whether the first-start deal with the tutorial is the current game state.
  std::function<bool()> inFirstSendCardState;
  // What Init starts beside the panels (the bars, the floating window in the base layer).
  std::function<void(eng::Node& layerBase)> initShell;
  // Runs on every panel and strip built from a template, before its code is attached: binds
  // its language texts and its adaptive elements.
  std::function<void(eng::Node& root)> bindTemplate;
};

class UIManager : public eng::Trackable {
 public:
  // Attaches the component of a freshly built panel to its root and answers it.
  using PanelCreator = std::function<UIPanelBase*(eng::Node& root)>;
  using MessageCreator = std::function<MessageStrip*(eng::Node& root)>;

  // Takes `root` as the interface: its group control becomes the pointer switch of the layers,
  // and the children "LayerBase", "LayerPanel", "LayerWinAni" and "LayerMessge" are the layers
  // (those missing are created, stretched over the root, in this drawing order). The bars belong
  // under `root` too, so that a card drag switches them off with the layers. Publishes the
  // instance. The nodes stay owned by the scene; `tweens` and `tasks` must outlive the manager.
  UIManager(eng::Node& root, eng::TweenManager& tweens, eng::TaskRunner& tasks, UIManagerServices services = {});
  ~UIManager() override;
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // The manager of the running scene, or none.
  static UIManager* Instance();

  // The panel code for an id, and the object names of the buttons and switches it routes on: a
  // template without one of them is logged and gives no panel. Ids without a creator get
  // UIBlackMask (mask) or UIPlainPanel.
  void SetPanelCreator(UIPanelType type, PanelCreator creator, std::vector<std::string> requiredWidgets = {});
  // The code of the message strip; without one, messages only reach the log.
  void SetMessageCreator(MessageCreator creator);

  // The panel of `type` as a T, created first when it does not exist yet; null when the created
  // panel is not a T, or when there is no template for it (logged). Never opens it.
  template <typename T>
  T* GetPanel(UIPanelType type) {
    return dynamic_cast<T*>(PanelFor(type));
  }
  // Opens the panel and pushes it. The first panel opens the mask beneath and hides the banner;
  // a non-overlay panel closes the current top first, which stays on the stack. A panel already
  // on the stack is pushed again. A panel without a template is logged and not opened, and
  // nothing else changes.
  void Open(UIPanelType type);
  // Pops and closes the top panel. The last one closes the mask and shows the banner; otherwise
  // the new top is opened again, unless the closed panel was an overlay or opened another panel
  // while closing. With no panel open it only logs.
  void Close();
  // Close() while any panel is open; a panel that opens another each time it closes is given up
  // on (logged) after a few hundred steps rather than looping for ever.
  void CloseAll();
  // The id of the top panel, or mask when none is open.
  UIPanelType GetTop() const;
  // Some panel is open; the clock, the automatic hint and the first deal wait while it holds.
  bool WhetherWindowDisplay() const { return !stack_.empty(); }
  // The panel of that id if it was built already (never builds it), else none.
  UIPanelBase* PanelIfCreated(UIPanelType type) const {
    auto it = dicPanel_.find(type);
    return it == dicPanel_.end() ? nullptr : it->second.Get();
  }
  // The panel the player is looking at, or none.
  UIPanelBase* TopPanel() const { return Top(); }
  // The message strip once a message was shown, else none.
  MessageStrip* uiMessage() const { return messageNode_ ? uiMessage_ : nullptr; }
  // The ids of the open panels, top first.
  std::vector<UIPanelType> OpenPanels() const;

  // Once, by the start-up state, after the player's pictures are loaded: runs the shell's set-up
  // (the bars, the floating window in LayerBase); without one, says so once in the debug log.
  void Init();
  // The win banner, built hidden in LayerWinAni from the "winani" archive on first use (the
  // archive is released 5 s later); null (logged) when it cannot be built.
  eng::Node* Go_winAni();
  // Closes every panel and shows the win banner: its first child (or the banner itself) grows
  // in over the "showTime" of its template data (0.5 s), stays for "holdTime" (1.5 s), and then
  // WinUI runs. Without a banner, WinUI runs at once, so a won game still reaches its panel.
  void WinAni();
  // Hides the banner, gives the after-win interstitial its chance, waits until no ad is on
  // screen and opens the feedback panel when it asks to show, else the win panel.
  void WinUI();
  // Shows `str` in the message strip for 2 seconds; the strip is built in LayerMessge on first
  // use. Without a strip the message is logged.
  void ShowMessage(const std::string& str);
  // `c` present (a drag began): the interface layers, the background and every card but `c`
  // stop catching the pointer. Absent (the drag ended): all catch it again.
  void SetGraphicRaycaster(const Card* c);

  // The first-start deal with the tutorial is the current game state.
  bool InFirstSendCardState() const;
  // The tweens panels animate with, and the tasks they run.
  eng::TweenManager& tweens() const { return tweens_; }
  eng::TaskRunner& tasks() const { return tasks_; }
  // The layers; none once the scene has destroyed them.
  eng::Node* LayerBase() const { return layerBase_.Get(); }
  eng::Node* LayerPanel() const { return layerPanel_.Get(); }
  eng::Node* LayerWinAni() const { return layerWinAni_.Get(); }
  eng::Node* LayerMessge() const { return layerMessge_.Get(); }

 private:
  UIPanelBase* PanelFor(UIPanelType type);
  UIPanelBase* CreatePanel(UIPanelType type);
  UIPanelBase* AttachPanel(UIPanelType type, eng::Node& root);
  // The first widget the panel's code routes on that its template lacks; none when all are there.
  std::optional<std::string> MissingWidget(UIPanelType type, eng::Node& root) const;
  void RunCreationSteps(UIPanelType type, UIPanelBase& panel, eng::Node& root);
  UIPanelBase* Top() const;
  // Plays the banner's entrance on its first child (or itself) and calls WinUI at its end.
  void PlayWinBanner(eng::Node& banner);
  MessageStrip* MessageStripFor();
  eng::Task WaitItADOver();

  NullPanelSource nullPanels_;
  NullPanelAdPolicy nullAds_;
  NullPanelLayoutPass nullLayout_;
  NullRaycastTarget nullBackground_;
  NullCardRaycastTargets nullCards_;

  eng::TweenManager& tweens_;
  eng::TaskRunner& tasks_;
  PanelSource& panels_;
  PanelAdPolicy& ads_;
  PanelLayoutPass& layout_;
  eng::InterfaceHandle<RaycastTarget> background_;  // the background is its node's component
  CardRaycastTargets& cards_;
  eng::Assets* assets_;
  std::function<bool()> inFirstSendCardState_;
  std::function<void(eng::Node&)> initShell_;
  std::function<void(eng::Node&)> bindTemplate_;

  eng::Handle<eng::CanvasGroup> uiGr_;  // the pointer switch of the interface layers
  eng::Handle<eng::Node> layerBase_, layerPanel_, layerWinAni_, layerMessge_;
  std::map<UIPanelType, PanelCreator> creators_;
  std::map<UIPanelType, std::vector<std::string>> requiredWidgets_;
  MessageCreator messageCreator_;

  std::map<UIPanelType, eng::Handle<UIPanelBase>> dicPanel_;
  std::vector<eng::Handle<UIPanelBase>> stack_;  // top last
  eng::Handle<eng::Node> go_winAni_;
  eng::TweenPtr winAniTween_;
  eng::Handle<eng::Node> messageNode_;
  MessageStrip* uiMessage_ = nullptr;  // lives on messageNode_
  eng::TaskId waitTask_ = 0;
};
