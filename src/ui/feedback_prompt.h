#pragma once
// The question the end of a won game puts to the feedback panel. The feedback panel implements
// it beside its panel base; without it the win panel follows the win at once.
class FeedbackPrompt {
 public:
  virtual ~FeedbackPrompt() = default;
  // Whether the feedback prompt may show itself now, in place of the win panel.
  virtual bool CanShowFB() = 0;
};
