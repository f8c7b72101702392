// The text helpers of the services: URL escaping, the feedback mail link, case-insensitive
// codes, the settings of the links file, and the region answer's country.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "platform/app_links.h"
#include "platform/user_info.h"
#include "platform/utility.h"

namespace {

TEST(ServicesText, EscapeURLEncodesAFormValueWithSpacesAsPercentTwenty) {
  struct Case {
    std::string in, out;
  };
  // Escaping works on UTF-8 bytes, so é becomes the two escapes %C3%A9. A plus sign turns into
  // %2B, since a form decoder would read a bare one as a space. The star stays as it is while the
  // tilde is escaped.
  for (const Case& c : {Case{"a b+c", "a%20b%2Bc"}, Case{"Edit My Suggestion", "Edit%20My%20Suggestion"},
                        Case{"x&y=z?#", "x%26y%3Dz%3F%23"}, Case{"100%", "100%25"}, Case{"-_.*~", "-_.*%7E"},
                        Case{"é\n", "%C3%A9%0A"}, Case{"", ""}})
    EXPECT_EQ(EscapeURL(c.in), c.out) << c.in;
}

TEST(ServicesText, TheMailLinkEscapesSubjectAndBodyAndRefusesAnAddressThatWouldReshapeIt) {
  EXPECT_EQ(MailToLink("help@x.example", "Corvath Support", "Edit My Suggestion"),
            "mailto:help@x.example?subject=Corvath%20Support&body=Edit%20My%20Suggestion");
  // An unescaped ampersand in the subject would end it and start a second body field; the escaped
  // line break keeps "Bcc: c" as body text.
  EXPECT_EQ(MailToLink("help@x.example", "a&body=evil", "b\r\nBcc: c"),
            "mailto:help@x.example?subject=a%26body%3Devil&body=b%0D%0ABcc%3A%20c");
  eng::LogCapture log;
  // The address goes into the link unescaped, so one that is empty or holds a question mark,
  // ampersand, space or line break yields an empty link and one log line, five in all.
  for (const char* address : {"", "a@b.example?cc=c@d.example", "a@b.example&x", "a b@c.example", "a@b\n.example"})
    EXPECT_EQ(MailToLink(address, "s", "b"), "") << address;
  EXPECT_EQ(log.Count("EmailTo:"), 5u);
}

TEST(ServicesText, CodesCompareWithoutRegardToCase) {
  EXPECT_TRUE(StrCompareIgnoreCase("CN", "cn"));
  EXPECT_TRUE(StrCompareIgnoreCase("uS", "Us"));
  // A shared prefix is not enough: the lengths must match too.
  EXPECT_FALSE(StrCompareIgnoreCase("CN", "CNX"));
  EXPECT_FALSE(StrCompareIgnoreCase("fr", "de"));
}

TEST(ServicesText, TheLinksFileCarriesTheStorePageTheSupportAddressAndTheLookupAddress) {
  eng::LogCapture log;
  const AppLinks good = ParseAppLinks(
      R"({"storePage":"https://s.example/app","supportEmail":"help@s.example","regionLookup":"https://r.example/json"})",
      "links.json");
  EXPECT_EQ(good.storePage, "https://s.example/app");
  EXPECT_EQ(good.supportEmail, "help@s.example");
  EXPECT_EQ(good.regionLookup, "https://r.example/json");
  // The same capture spans both parses, so an empty log here means the three lines counted at the
  // end come from the second one.
  EXPECT_TRUE(log.lines().empty());
  // This is valid JSON, and each field is refused on its own, left empty and logged once.
  const AppLinks bad = ParseAppLinks(
      R"({"storePage":"file:///etc/passwd","supportEmail":"a@b.example?bcc=c","regionLookup":"mailto:x@y.example"})",
      "links.json");
  EXPECT_EQ(bad.storePage, "");
  EXPECT_EQ(bad.supportEmail, "");
  EXPECT_EQ(bad.regionLookup, "");
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST(ServicesText, TheRegionAnswerGivesItsCountryCodeOrNone) {
  struct Case {
    std::string body;
    std::optional<std::string> country;
  };
  // The status field is not required, and a country name does not stand in for the code. An empty
  // code gives no value rather than an empty string.
  for (const Case& c : {Case{R"({"status":"success","countryCode":"US"})", "US"}, Case{R"({"countryCode":"DE"})", "DE"},
                        Case{R"({"country":"Germany"})", std::nullopt}, Case{R"({"countryCode":7})", std::nullopt},
                        Case{R"({"countryCode":""})", std::nullopt}, Case{"<html>busy</html>", std::nullopt},
                        Case{R"(["US"])", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(ParseCountryCode(c.body), c.country) << c.body;
}

}  // namespace
