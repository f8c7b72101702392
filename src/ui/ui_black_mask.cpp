/*
 * Turns a backdrop tap into closing the top panel, noting its type first so the feedback case
 * survives Close.
 */
#include "ui/ui_black_mask.h"

#include "ui/ui_manager.h"

void UIBlackMask::OnButtonClick(const std::string&) {
  auto* ui = manager();
  if (!ui || ui->InFirstSendCardState()) return;
  const UIPanelType top = ui->GetTop();
  if (top == UIPanelType::win || top == UIPanelType::getcoin) return;
  ui->Close();
  if (top == UIPanelType::feedback) ui->Open(UIPanelType::win);
}
