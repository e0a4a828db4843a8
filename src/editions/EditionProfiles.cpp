#include "editions/EditionProfiles.h"

namespace {

// Host names under .invalid, which can never belong to anyone.
constexpr EditionProfile kLatino{
    "Latino",
    "broker.latino.skarrow.invalid",
    "buddy.latino.skarrow.invalid",
    "http://fetch.latino.skarrow.invalid/fetch/fetch.dll",
    "http://www.latino.skarrow.invalid/fetch_note/note.htm",
    "http://member.latino.skarrow.invalid/member/find_password.asp",
    "http://member.latino.skarrow.invalid/member/term_of_use.asp",
    427,
};

constexpr EditionProfile kInternacional{
    "Internacional",
    "broker.intl.skarrow.invalid",
    "buddy.intl.skarrow.invalid",
    "http://fetch.intl.skarrow.invalid/fetch/fetch.dll",
    "http://member.intl.skarrow.invalid/fetch_note/note_wc.htm",
    "http://member.intl.skarrow.invalid/member/find_password.asp",
    "http://member.intl.skarrow.invalid/member/term_of_use.asp",
    400,
};

static_assert(kLatino.brokerHost != kInternacional.brokerHost);
static_assert(kLatino.buddyHost != kInternacional.buddyHost);

}  // namespace

const EditionProfile& ProfileOf(Edition edition) {
  return edition == Edition::Latino ? kLatino : kInternacional;
}

std::string EditionSuffix(Edition edition) {
  return "\\" + std::string(ProfileOf(edition).subkeyName);
}

std::optional<Edition> EditionByBrokerHost(std::string_view host) {
  for (Edition edition : AllEditions) {
    if (ProfileOf(edition).brokerHost == host)
      return edition;
  }
  return std::nullopt;
}

std::optional<Edition> EditionByBuddyHost(std::string_view host) {
  for (Edition edition : AllEditions) {
    if (ProfileOf(edition).buddyHost == host)
      return edition;
  }
  return std::nullopt;
}
