#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A regional edition of the game: the place of its row in an editions table. The program's own
// table holds the two named here, in this order, the order they are always handled in.
enum class Edition : std::uint8_t { Latino, Internacional };

// The built-in constants of one edition: one row of an editions table.
struct EditionProfile {
  Edition edition;
  std::string_view subkeyName;  // its key's name below EditionsKeyPath, and its command-line name
  std::string_view brokerHost;  // INI key Ip, registry value IP
  std::string_view buddyHost;   // registry value BuddyIP
  std::string_view defaultUrlFetch;
  std::string_view defaultUrlNotice;
  std::string_view defaultUrlForgotPwd;
  std::string_view defaultUrlSignup;
  std::int32_t versionAtDetection;
};

// Host names under .invalid, which can never belong to anyone.
inline constexpr std::array<EditionProfile, 2> EditionTable{{
    {
        Edition::Latino,
        "Latino",
        "broker.latino.skarrow.invalid",
        "buddy.latino.skarrow.invalid",
        "http://fetch.latino.skarrow.invalid/fetch/fetch.dll",
        "http://www.latino.skarrow.invalid/fetch_note/note.htm",
        "http://member.latino.skarrow.invalid/member/find_password.asp",
        "http://member.latino.skarrow.invalid/member/term_of_use.asp",
        427,
    },
    {
        Edition::Internacional,
        "Internacional",
        "broker.intl.skarrow.invalid",
        "buddy.intl.skarrow.invalid",
        "http://fetch.intl.skarrow.invalid/fetch/fetch.dll",
        "http://member.intl.skarrow.invalid/fetch_note/note_wc.htm",
        "http://member.intl.skarrow.invalid/member/find_password.asp",
        "http://member.intl.skarrow.invalid/member/term_of_use.asp",
        400,
    },
}};

// An editions table: the program's own by default; tests hand in others.
using Editions = std::span<const EditionProfile>;

// Whether every row stands at the place its edition names, and no two share a key name, a
// broker host or a buddy host (detection and the client's key tell editions apart by them).
constexpr bool WellFormedEditions(Editions table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].edition) != i || table[i].subkeyName.empty())
      return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (table[i].subkeyName == table[j].subkeyName ||
          table[i].brokerHost == table[j].brokerHost || table[i].buddyHost == table[j].buddyHost)
        return false;
    }
  }
  return true;
}
static_assert(WellFormedEditions(EditionTable));

// Every edition of the program's table, in its order.
inline constexpr std::array<Edition, EditionTable.size()> AllEditions = [] {
  std::array<Edition, EditionTable.size()> editions{};
  for (std::size_t i = 0; i < EditionTable.size(); ++i)
    editions[i] = EditionTable[i].edition;
  return editions;
}();

// The place of the edition in its table: the index of its row, and of its per-edition controls.
constexpr std::size_t IndexOf(Edition edition) {
  return static_cast<std::size_t>(edition);
}

// The edition's row. Raises std::out_of_range for an edition the table has no row for.
const EditionProfile& ProfileOf(Edition edition, Editions table = EditionTable);

// "\Latino" or "\Internacional": appended to EditionsKeyPath it names the edition's key.
std::string EditionSuffix(Edition edition, Editions table = EditionTable);

// The edition whose broker (or buddy) host is exactly `host`, letter case included.
std::optional<Edition> EditionByBrokerHost(std::string_view host, Editions table = EditionTable);
std::optional<Edition> EditionByBuddyHost(std::string_view host, Editions table = EditionTable);
