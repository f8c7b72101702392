/*
 * Builds a hidden band at the top of the screen and, while it is shown, measures the time between
 * Update calls and rewrites the text at intervals. Create makes the nodes and links the component
 * to them; OnKey calls Toggle, which shows or hides the band and restarts the measurement. Update
 * keeps the recent frame times, and Refresh turns them and the latest log lines into the text.
 */
#include "platform/diagnostics_overlay.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {
const std::string kEmpty;
}  // namespace

DiagnosticsOverlay* DiagnosticsOverlay::Create(eng::Node& root) {
  eng::Node* node = root.AddChild("Diagnostics");
  node->set_anchors({0, 0}, {1, 1});
  node->set_size_delta({0, 0});
  eng::Node* band = node->AddChild("Band");
  band->set_anchors({0, 1}, {1, 1});
  band->set_pivot({0.5f, 1});
  band->set_size_delta({0, 230});
  band->set_anchored_position({0, 0, 0});
  auto* shade = band->AddComponent<eng::Image>();
  shade->set_color({0, 0, 0, 0.72f});
  shade->set_raycast_target(false);
  eng::Node* label = band->AddChild("Text");
  label->set_anchors({0, 0}, {1, 1});
  label->set_size_delta({-16, -12});
  auto* text = label->AddComponent<eng::Text>();
  text->set_font_size(15);
  text->set_color({0.85f, 1, 0.85f, 1});
  text->set_align(eng::TextAlign::TopLeft);
  text->set_wrap(true);
  text->set_raycast_target(false);
  band->SetActive(false);
  // Sits on the outer node, which stays active while Toggle switches only the band.
  auto* overlay = node->AddComponent<DiagnosticsOverlay>();
  overlay->band_ = eng::Handle<eng::Node>(band);
  overlay->text_ = eng::Handle<eng::Text>(text);
  return overlay;
}

bool DiagnosticsOverlay::OnKey(const SDL_KeyboardEvent& e) {
  // Repeats are ignored, or holding F3 down would flicker the band.
  if (e.type != SDL_KEYDOWN || e.repeat || e.keysym.sym != SDLK_F3) return false;
  Toggle();
  return true;
}

void DiagnosticsOverlay::Toggle() {
  shown_ = !shown_;
  if (eng::Node* band = band_.Get()) band->SetActive(shown_);
  frameMs_.clear();
  // Zero means no previous frame: the first Update after a toggle only stores the counter, so the
  // hidden time is not measured as one long frame.
  lastCounter_ = 0;
  logCount_ = 0;
  if (shown_) {
    node().SetAsLastSibling();  // above panels opened since
    Refresh();
  }
}

const std::string& DiagnosticsOverlay::text() const {
  const eng::Text* t = text_.Get();
  return t ? t->text() : kEmpty;
}

void DiagnosticsOverlay::Update(float dt) {
  if (!shown_) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (lastCounter_ != 0) {
    frameMs_.push_back(static_cast<double>(now - lastCounter_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency()));
    // Keep about a second of frames.
    double total = std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0);
    // Drops the oldest frame only if the rest still span 1000 ms: of 400, 400, 300 and 400 the
    // first goes, and the remaining 1100 stay.
    while (frameMs_.size() > 1 && total - frameMs_.front() >= 1000.0) {
      total -= frameMs_.front();
      frameMs_.erase(frameMs_.begin());
    }
  }
  lastCounter_ = now;
  sinceRefresh_ += dt;
  if (sinceRefresh_ >= kRefreshSeconds) Refresh();
}

void DiagnosticsOverlay::Refresh() {
  sinceRefresh_ = 0;
  logCount_ = eng::LogLineCount();
  char line[160];
  if (frameMs_.empty()) {
    std::snprintf(line, sizeof line, "frame time: measuring");
  } else {
    const double mean = std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0) / static_cast<double>(frameMs_.size());
    const double longest = *std::max_element(frameMs_.begin(), frameMs_.end());
    std::snprintf(line, sizeof line, "frame %.1f ms · mean %.1f · longest %.1f · %zu frames in 1 s",
                  frameMs_.back(), mean, longest, frameMs_.size());
  }
  std::string shown = line;
  // Cuts each log line to 200 bytes so that one long line cannot fill the band.
  for (const std::string& l : eng::RecentLogLines(kLogLines)) shown += "\n" + l.substr(0, 200);
  if (eng::Text* t = text_.Get()) t->set_text(std::move(shown));
}
