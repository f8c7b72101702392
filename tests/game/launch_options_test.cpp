#include "platform/launch_options.h"
#include "platform/system_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An empty value is always a mistake: "--script ''" once played on headless for ever.
TEST(LaunchOptions, OptionsTakingAPathOrANameRefuseAnEmptyOne) {
  const struct {
    const char* option;
    const char* error;
  } cases[] = {{"--script", "--script wants a file or -"}, {"--screenshot", "--screenshot wants a file"},
               {"--assets", "--assets wants a folder"},    {"--data-dir", "--data-dir wants a folder"},
               {"--lang", "--lang wants a language code"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const ParsedOptions empty = ParseLaunchOptions({"--headless", c.option, ""});
    EXPECT_FALSE(empty.options.has_value());
    EXPECT_EQ(empty.error, c.error);
    EXPECT_TRUE(ParseLaunchOptions({"--headless", c.option, "x"}).options.has_value());
  }
}

// --lang is told apart from a language the game has, so a mistyped one can be named.
TEST(LaunchLanguage, OnlyCodesOfShippedLanguagesCount) {
  struct Case {
    const char* name;
    bool shipped;
  };
  for (const Case& c : {Case{"fr", true}, Case{"pt_BR", true}, Case{"zh_TW", true}, Case{"nb_NO", true},
                        Case{"xx", false}, Case{"", false}, Case{"_US", false}}) {
    EXPECT_EQ(NamesAShippedLanguage(c.name), c.shipped) << c.name;
  }
}
