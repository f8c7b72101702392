#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>

// A message built from outside input may be of any length (a whole translation, a format that
// pads to two billion characters); the logger keeps its start and says how much it left out.
TEST(Log, MessagesAreCutAtAWholeCharacterAndSayHowMuchWasLeft) {
  const std::string accented = "\xC3\xA9";  // two bytes
  const struct {
    std::string message;
    std::string kept;
    size_t left;  // bytes left out; 0 when it is kept whole
  } cases[] = {
      {std::string(4000, 'a'), std::string(4000, 'a'), 0},
      {std::string(4001, 'a'), std::string(4000, 'a'), 1},
      {std::string(3999, 'a') + accented + "b", std::string(3999, 'a'), 3},
      {std::string(1 << 20, 'z'), std::string(4000, 'z'), (1 << 20) - 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.size());
    eng::LogCapture log;
    eng::LogWarn(c.message);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string expected = c.left ? c.kept + "... (" + std::to_string(c.left) + " more bytes)" : c.kept;
    EXPECT_EQ(log.lines()[0], expected);
  }
}
