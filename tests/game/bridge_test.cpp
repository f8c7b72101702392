// The desktop side of the game's calls into its host: the package name is the application id
// the desktop files are installed under, and a toast shows in the middle of the screen over the
// panels for two seconds, fading over its last half second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/text.h"
#include "game_scene_fixture.h"
#include "platform/my_android_java.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_type.h"

namespace {

TEST(Bridge, ThePackageNameIsTheApplicationIdOfTheDesktopFiles) {
  const std::string id = MyAndroidJava::GetInstance().GetPackageName();
  EXPECT_EQ(id, "org.marrowfin.Spider");
  const char* source = std::getenv("MARROWFIN_SOURCE");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path dist = std::filesystem::path(source) / "dist";
  EXPECT_TRUE(std::filesystem::exists(dist / (id + ".desktop")));
  EXPECT_TRUE(std::filesystem::exists(dist / (id + ".metainfo.xml")));
}

TEST(Bridge, AToastShowsOverAnOpenPanelForTwoSecondsAndFades) {
  GameSceneFixture f;
  f.StartPlaying();
  f.UI().Open(UIPanelType::settings);
  f.h.Frames(30);
  MyAndroidJava& bridge = MyAndroidJava::GetInstance();
  bridge.ShowToastMessage("first");
  f.h.Frames(1);
  eng::Node* toast = f.h.app().scene().root().Find("Toast");
  ASSERT_NE(toast, nullptr);
  auto* group = toast->GetComponent<eng::CanvasGroup>();
  auto* text = toast->GetComponentInChildren<eng::Text>();
  ASSERT_TRUE(group && text);
  EXPECT_EQ(text->text(), "first");
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_FALSE(group->blocks_raycasts()) << "a toast takes no taps";
  // Drawn after the open panel: the toast's layer comes after the panel's among the layers.
  const UIPanelBase* settings = f.UI().PanelIfCreated(UIPanelType::settings);
  ASSERT_NE(settings, nullptr);
  const eng::Node* panelLayer = settings->node().parent();
  const eng::Node* toastLayer = toast->parent();
  ASSERT_TRUE(panelLayer && toastLayer && panelLayer->parent() == toastLayer->parent());
  EXPECT_GT(toastLayer->SiblingIndex(), panelLayer->SiblingIndex());

  struct Step {
    float after;
    float minAlpha, maxAlpha;
    const char* what;
  };
  f.h.Seconds(1.0f);
  bridge.ShowToastMessage("second");  // replaces the first and starts its time again
  for (const Step& s : {Step{1.2f, 1.0f, 1.0f, "full strength"}, Step{0.55f, 0.05f, 0.95f, "fading"},
                        Step{0.4f, 0.0f, 0.0f, "gone"}}) {
    f.h.Seconds(s.after);
    EXPECT_GE(group->alpha(), s.minAlpha) << s.what;
    EXPECT_LE(group->alpha(), s.maxAlpha) << s.what;
  }
  EXPECT_EQ(text->text(), "second");
}

TEST(Bridge, WithoutASceneAToastGoesToTheLog) {
  eng::LogCapture log;
  {
    GameSceneFixture f;
    f.Start();
  }
  MyAndroidJava::GetInstance().ShowToastMessage("nobody sees this");
  EXPECT_TRUE(log.Contains("toast (no view to show it in): nobody sees this"));
}

}  // namespace
