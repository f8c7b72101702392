#include <cstdio>

#include "engine/app.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "platform/launch_options.h"

namespace {

// Shown until the game scene is built on top of the engine.
void BuildWelcomeScene(eng::Scene& scene) {
  eng::Node* title = scene.root().AddChild("Title");
  title->set_anchors({0, 0.5f}, {1, 0.5f});
  title->set_size_delta({-40, 120});
  auto* text = title->AddComponent<eng::Text>();
  text->set_text("Marrowfin Spider Solitaire");
  text->set_font_size(40);
  text->set_bold(true);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseLaunchOptions({argv + 1, argv + argc});
  if (parsed.help) {
    std::fputs(LaunchUsage().c_str(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "marrowfin: %s\n%s", parsed.error.c_str(), LaunchUsage().c_str());
    return 2;
  }
  const LaunchOptions& o = *parsed.options;
  if (o.seed) eng::Random::Global().Seed(*o.seed);

  eng::AppConfig config;
  config.width = o.width;
  config.height = o.height;
  config.headless = o.headless;
  if (o.headless) config.fixed_step = 1.0f / 60.0f;
  eng::App app(config);
  if (!app.ok()) return 1;
  BuildWelcomeScene(app.scene());
  app.Run(o.frames);
  if (!o.screenshot.empty() && !app.Screenshot(o.screenshot)) return 1;
  return 0;
}
