/*
 * Puts the question about spending a wand on screen and carries the answer out through the hooks.
 * The title joins the language's question to the current count and is rebuilt on each Open as well
 * as on a language change. Open takes one hold on the counter strip and Close gives it back, with
 * `holding_` keeping the two in balance.
 */
#include "ui/ui_use_magic_panel.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/text.h"
#include "text/language_manager.h"
#include "text/my_string.h"
#include "ui/ui_manager.h"

void UIUseMagicPanel::OnBound() {
  UIPanel::OnBound();
  if (eng::Node* t = node().Find(kTitle)) title_ = t->GetComponent<eng::Text>();
  if (!title_) eng::LogError("UIUseMagicPanel: the template has no text \"Title\"");
}

void UIUseMagicPanel::Init() {
  if (LanguageManager* lm = LanguageManager::Instance()) {
    lm->AddOnLanguageChange(eng::Handle<eng::Trackable>(this), [this] { UpdateTitle(); });
    if (lm->HaveData()) UpdateTitle();
  }
}

void UIUseMagicPanel::UpdateTitle() {
  eng::Text* t = title_.Get();
  if (!t) return;
  const LanguageManager* lm = LanguageManager::Instance();
  const int count = hooks_.magicCount ? hooks_.magicCount() : 0;
  const std::string question = lm ? lm->GetString(key) : std::string(key);
  if (lm) t->set_language(std::string(lm->FontLanguage()));
  t->set_text(question + MyString::AppendFormat(luanGaifanyi, std::min(count, kMostShown)));
}

void UIUseMagicPanel::Open() {
  UpdateTitle();
  // A second Open with no Close between finds `holding_` set and takes no further hold, so one
  // Close is enough to release the strip.
  if (!holding_ && hooks_.holdMagicCount) {
    hooks_.holdMagicCount(true);
    holding_ = true;
  }
  UIPanel::Open();
}

void UIUseMagicPanel::Close() {
  if (holding_ && hooks_.holdMagicCount) hooks_.holdMagicCount(false);
  holding_ = false;
  UIPanel::Close();
}

void UIUseMagicPanel::OnButtonClick(const std::string& buttonName) {
  UIManager* ui = manager();
  if (buttonName == yes) {
    // The count is asked again at the press, since the title may be out of date; a missing hook
    // counts as no wands.
    if (!hooks_.magicCount || hooks_.magicCount() <= 0) {
      if (hooks_.noMagicLeft) hooks_.noMagicLeft();
      return;
    }
    if (hooks_.countDesktopUse) hooks_.countDesktopUse();
    if (ui) ui->CloseAll();
    if (hooks_.useMagic) hooks_.useMagic();
  } else if (buttonName == cancel) {
    if (ui) ui->Close();
  } else {
    UIPanel::OnButtonClick(buttonName);
  }
}

std::string UIUseMagicPanel::title() const {
  const eng::Text* t = title_.Get();
  return t ? t->text() : std::string();
}
