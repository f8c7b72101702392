#pragma once
// The small static helpers beside the platform bridge: the feedback e-mail link, URL escaping and
// case-insensitive comparison of codes.
#include <string>
#include <string_view>

class UrlOpener;

// Percent-encodes `text` as a form value in UTF-8, except that a space becomes "%20" (not "+"):
// only A-Z, a-z, 0-9 and "-_.*" stay as they are; a plus sign becomes "%2B".
std::string EscapeURL(std::string_view text);

// The link "mailto:{email}?subject={subject}&body={body}" with the subject and body escaped.
// The address is a setting, taken as it stands; one that would change the link's shape (holding
// '?', '&', '#', a space or a control character) gives the empty text.
std::string MailToLink(std::string_view email, std::string_view subject, std::string_view body);

// Opens the mail link through `opener`; false (logged) when the address was refused or the system
// did not open it.
bool EmailTo(UrlOpener& opener, std::string_view email, std::string_view subject, std::string_view body);

// Equal under ordinal comparison, ASCII letters compared without regard to case.
bool StrCompareIgnoreCase(std::string_view s1, std::string_view s2);
