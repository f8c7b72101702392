/*
 * Sends toasts to one view held by a process-wide bridge, or to the log while there is none, and
 * builds that view from its template.
 */
#include "platform/my_android_java.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/template.h"
#include "ui/ui_manager.h"
#include "ui/ui_message.h"

MyAndroidJava& MyAndroidJava::GetInstance() {
  // Created on the first call and shared by all callers after it.
  static MyAndroidJava bridge;
  return bridge;
}

std::string MyAndroidJava::GetPackageName() const { return MARROWFIN_APP_ID; }

void MyAndroidJava::ShowToastMessage(std::string_view message) {
  if (UIMessage* view = toast_.Get()) {
    view->node().SetAsLastSibling();
    view->Show(std::string(message), kToastSeconds);
    return;
  }
  eng::LogInfo("toast (no view to show it in): " + std::string(message));
}

void MyAndroidJava::UseToast(UIMessage* view) { toast_ = view; }

void PublishToastView(UIManager& ui, eng::Assets& assets, const std::function<void(eng::Node&)>& bind) {
  eng::Node* layer = ui.LayerMessge();
  eng::Archive* archive = assets.Open("toast");
  const auto pfb = archive ? archive->LoadTemplate("Toast") : nullptr;
  eng::TaskRunner* tasks = eng::TaskRunner::Current();
  // All three are checked before anything is instantiated, so a failure leaves no half-built node
  // in the layer.
  if (!layer || !pfb || !tasks) {
    eng::LogError("toast: no template \"Toast\" in the archive \"toast\", or no layer or task runner; toasts go to the log");
    return;
  }
  eng::Node* root = eng::Instantiate(*pfb, *layer);
  // Binding comes before publishing, so no toast reaches a view that is not yet bound.
  if (bind) bind(*root);
  MyAndroidJava::GetInstance().UseToast(UIMessage::Attach(*root, *tasks));
}
