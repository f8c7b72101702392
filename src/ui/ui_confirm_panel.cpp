/*
 * Holds one question at a time: a function that yields the message and an action for "yes".
 * SetConfirmYesEvent only stores the pair, so it has to run before Open, which turns the function
 * into text. A language change calls the same function again, so the message is worked out afresh
 * instead of being kept as a string.
 */
#include "ui/ui_confirm_panel.h"

#include "engine/log.h"
#include "text/language_manager.h"
#include "ui/ui_manager.h"

void UIConfirmPanel::OnBound() {
  eng::Node* message = node().Find("Message");
  text_ = message ? message->GetComponent<eng::Text>() : nullptr;
  if (!text_) eng::LogError("UIConfirmPanel: the template has no text \"Message\"");
}

void UIConfirmPanel::SetConfirmYesEvent(std::function<std::string()> text, std::function<void()> callback) {
  textStr = std::move(text);
  YesCallback = std::move(callback);
}

void UIConfirmPanel::Init() {
  if (LanguageManager* lm = LanguageManager::Instance())
    lm->AddOnLanguageChange(eng::Handle<eng::Trackable>(this), [this] { UpdatText(); });
}

void UIConfirmPanel::Open() {
  UpdatText();
  node().SetAsLastSibling();
  UIPanelBase::Open();
}

void UIConfirmPanel::UpdatText() {
  eng::Text* text = text_.Get();
  // Until a first question is set there is no message function, and the template's own text stays.
  if (!textStr || !text) return;
  if (const LanguageManager* lm = LanguageManager::Instance()) text->set_language(std::string(lm->FontLanguage()));
  text->set_text(textStr());
}

const std::string& UIConfirmPanel::message() const {
  static const std::string none;
  const eng::Text* text = text_.Get();
  return text ? text->text() : none;
}

void UIConfirmPanel::OnButtonClick(const std::string& buttonName) {
  UIManager* ui = manager();
  if (buttonName == kYes) {
    // Taken first: the answer may put the next question, which sets a new one.
    auto answer = YesCallback;
    // Closing before answering keeps this Close from taking down a panel that the answer opens.
    if (ui) ui->Close();
    if (answer) answer();
  } else if (buttonName == kCancel || buttonName == kBlackMask) {
    if (ui) ui->Close();
  } else {
    UIPanelBase::OnButtonClick(buttonName);
  }
}
