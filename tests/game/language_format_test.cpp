#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "text/my_string.h"

TEST(MyString, FormatConcatenatesWithoutPlaceholders) {
  EXPECT_EQ(MyString::Format({"bg", "3"}), "bg3");
  EXPECT_EQ(MyString::Format({"{0}", "x"}), "{0}x");
  EXPECT_EQ(MyString::Format({}), "");
}

TEST(MyString, AppendFormatFillsNumberedPlaceholders) {
  EXPECT_EQ(MyString::AppendFormat("Unlock this for {0} coins?", 60), "Unlock this for 60 coins?");
  EXPECT_EQ(MyString::AppendFormat("{1} {0} {1}", "a", 2), "2 a 2");
  EXPECT_EQ(MyString::AppendFormat("观看视频即可获得{0}金币", 60), "观看视频即可获得60金币");
  EXPECT_EQ(MyString::AppendFormat("{{0}} is {0}", 1), "{0} is 1");
  EXPECT_EQ(MyString::AppendFormat("no placeholder", 60), "no placeholder");
}

// Translations are outside input: a format that does not fit is shown as it stands.
TEST(MyString, AFormatThatDoesNotFitIsLoggedAndShownUnformatted) {
  for (const std::string format : {"{1} coins", "{0 coins", "coins {x}", "}{0}", "{0:q}"}) {
    eng::LogCapture log;
    EXPECT_EQ(MyString::AppendFormat(format, 60), format);
    EXPECT_EQ(log.Count("MyString: cannot format"), 1u) << format;
  }
}

// A width or precision is bounded: "{0:>10000000}" in a translation made a text of ten million
// characters, and "{0:>2147483647}" one that nothing could log.
TEST(MyString, WidthsAndPrecisionsAboveTheBoundAreShownUnformatted) {
  const struct {
    std::string format;
    std::string formatted;  // empty: refused, shown as it stands
  } cases[] = {
      {"{0:>10000000}", ""},
      {"{0:>2147483647}", ""},
      {"{0:.257}", ""},
      {"{0:{0}}", ""},
      {"{0:>99999999999999999999}", ""},
      {"{{0:>1000}} {0}", "{0:>1000} 60"},
      {"{0:>5}", "   60"},
      {"{0:05}", "00060"},
      {"{0:9>4}", "9960"},
      {"{0:>256}", std::string(254, ' ') + "60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    eng::LogCapture log;
    const std::string result = MyString::AppendFormat(c.format, 60);
    if (c.formatted.empty()) {
      EXPECT_TRUE(result == c.format) << "a result of " << result.size() << " bytes";
      EXPECT_EQ(log.Count("MyString: cannot format"), 1u);
    } else {
      EXPECT_EQ(result, c.formatted);
      EXPECT_TRUE(log.lines().empty());
    }
  }
}
