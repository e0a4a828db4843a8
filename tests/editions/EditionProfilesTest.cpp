// Every built-in constant of both editions, written out once here, and the README's table of them.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"

namespace {

// One row of the README's table: a constant, then its Latino and Internacional values.
struct ProfileRow {
  // Has to equal the first cell of the README row as Cells returns it, inner backquotes included;
  // it also names the row in failure messages.
  std::string readmeLabel;
  std::string latino;
  std::string internacional;
  // Fetches the constant from a profile as text. A plain function pointer is enough because the
  // lambdas below capture nothing.
  std::string (*of)(const EditionProfile&);
};

std::string Text(std::string_view text) {
  return std::string(text);
}

// The expected values are literals rather than reads of EditionTable, so a changed constant shows
// up as a mismatch. Both the profile test and the README test use these rows, so a deliberate
// change has to be made in the table, here and in the README.
const std::vector<ProfileRow>& Rows() {
  static const std::vector<ProfileRow> rows{
      {"registry key", "HKLM\\Software\\Kelvora\\SkarWC\\Latino",
       "HKLM\\Software\\Kelvora\\SkarWC\\Internacional",
       [](const EditionProfile& p) {
         // EditionsKeyPath does not include the root key, so it is added to match the README's
         // notation.
         return "HKLM\\" + EditionsKeyPath + "\\" + Text(p.subkeyName);
       }},
      {"broker host (`Ip`, `IP`)", "broker.latino.skarrow.invalid", "broker.intl.skarrow.invalid",
       [](const EditionProfile& p) { return Text(p.brokerHost); }},
      {"buddy host (`BuddyIP`)", "buddy.latino.skarrow.invalid", "buddy.intl.skarrow.invalid",
       [](const EditionProfile& p) { return Text(p.buddyHost); }},
      {"default `Url_Fetch`", "http://fetch.latino.skarrow.invalid/fetch/fetch.dll",
       "http://fetch.intl.skarrow.invalid/fetch/fetch.dll",
       [](const EditionProfile& p) { return Text(p.defaultUrlFetch); }},
      {"default `Url_Notice`", "http://www.latino.skarrow.invalid/fetch_note/note.htm",
       "http://member.intl.skarrow.invalid/fetch_note/note_wc.htm",
       [](const EditionProfile& p) { return Text(p.defaultUrlNotice); }},
      {"default `Url_ForgotPwd`", "http://member.latino.skarrow.invalid/member/find_password.asp",
       "http://member.intl.skarrow.invalid/member/find_password.asp",
       [](const EditionProfile& p) { return Text(p.defaultUrlForgotPwd); }},
      {"default `Url_Signup`", "http://member.latino.skarrow.invalid/member/term_of_use.asp",
       "http://member.intl.skarrow.invalid/member/term_of_use.asp",
       [](const EditionProfile& p) { return Text(p.defaultUrlSignup); }},
      {"`Version` recorded at detection", "427", "400",
       [](const EditionProfile& p) { return std::to_string(p.versionAtDetection); }},
  };
  return rows;
}

TEST(EditionProfiles, EveryConstantOfBothEditions) {
  for (const ProfileRow& row : Rows()) {
    EXPECT_EQ(row.of(ProfileOf(Edition::Latino)), row.latino) << row.readmeLabel;
    EXPECT_EQ(row.of(ProfileOf(Edition::Internacional)), row.internacional) << row.readmeLabel;
  }
  // The suffix carries its own leading backslash, ready to be appended to a key path.
  EXPECT_EQ(EditionSuffix(Edition::Latino), "\\Latino");
  EXPECT_EQ(EditionSuffix(Edition::Internacional), "\\Internacional");
}

// A table the lookups can rely on: each row at its edition's place, and the names and hosts
// that tell editions apart never shared.
TEST(EditionProfiles, ATableIsWellFormedOnlyWithDistinctRowsInPlace) {
  const EditionProfile latino = EditionTable[0];
  const EditionProfile inter = EditionTable[1];
  // Takes the row by value and returns the changed copy, so latino and inter stay intact for the
  // other cases.
  const auto with = [](EditionProfile row, auto change) {
    change(row);
    return row;
  };
  struct Case {
    const char* what;
    std::vector<EditionProfile> rows;
    bool wellFormed;
  };
  // Each rejected table breaks one rule. A lone Internacional row fails because it sits at index
  // 0, Latino's place, while an empty table has nothing out of place and passes. The case without
  // a key name has a single row, so no duplicate can be the cause.
  const std::vector<Case> cases{
      {"the program's own", {latino, inter}, true},
      {"none", {}, true},
      {"out of order", {inter, latino}, false},
      {"a row missing before the last", {inter}, false},
      {"the same key name", {latino, with(inter, [](auto& r) { r.subkeyName = "Latino"; })}, false},
      {"no key name", {with(latino, [](auto& r) { r.subkeyName = ""; })}, false},
      {"the same broker host",
       {latino, with(inter, [&](auto& r) { r.brokerHost = latino.brokerHost; })},
       false},
      {"the same buddy host",
       {latino, with(inter, [&](auto& r) { r.buddyHost = latino.buddyHost; })},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WellFormedEditions(c.rows), c.wellFormed) << c.what;
  EXPECT_EQ(AllEditions, (std::array{Edition::Latino, Edition::Internacional}));
}

TEST(EditionProfiles, AnEditionWithoutARowHasNoProfile) {
  // One past the last row, so the lookup has no entry for it.
  const Edition third = static_cast<Edition>(EditionTable.size());
  EXPECT_THROW(ProfileOf(third), std::out_of_range);
  EXPECT_THROW(EditionSuffix(third), std::out_of_range);
  // A row at another edition's place is not that edition's.
  const std::array<EditionProfile, 1> misplaced{EditionTable[1]};
  // Index 0 exists in this table but holds Internacional's row, so a bounds check alone would
  // return the wrong profile; the row's own edition has to be compared too.
  EXPECT_THROW(ProfileOf(Edition::Latino, misplaced), std::out_of_range);
  // Searching by host is different: a host that none of the given rows has is an ordinary outcome
  // and gives no edition instead of an exception.
  EXPECT_EQ(EditionByBrokerHost(EditionTable[1].brokerHost, std::span(EditionTable).first(1)),
            std::nullopt);
}

// The cells of a Markdown table row, trimmed, with the backquotes around a whole cell removed.
[[maybe_unused]] std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = line.find('|') + 1;
  // A cell counts once its closing bar is found, so text after the last bar is dropped: "| a | `b`
  // |" gives "a" and "b".
  for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
    std::string cell = line.substr(start, bar - start);
    // For a blank cell the search finds nothing and the whole cell is erased, leaving an empty
    // string, which the header row relies on.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    // The second backquote must be the last character, so `427` loses its quotes while a cell such
    // as `Ip`, `IP` keeps them. The size check stops a lone backquote from passing as a pair.
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`' &&
        cell.find('`', 1) == cell.size() - 1) {
      cell = cell.substr(1, cell.size() - 2);
    }
    cells.push_back(cell);
  }
  return cells;
}

TEST(EditionProfiles, TheReadmeShowsTheSameValues) {
#ifdef DUARELLE_README
  std::ifstream readme(DUARELLE_README);
  ASSERT_TRUE(readme) << DUARELLE_README;
  // The table whose header names both editions.
  std::map<std::string, std::vector<std::string>> shown;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Tests whether the line begins with a bar. Before the table such lines are passed over; after
    // it, the first one ends the reading.
    if (line.rfind('|', 0) != 0) {
      if (inTable)
        break;
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (!inTable) {
      // The header is recognised by its exact cells, so other tables earlier in the README are
      // skipped row by row.
      inTable = cells == std::vector<std::string>{"", "Latino", "Internacional"};
      continue;
    }
    // Leaves out the separator row, whose first cell is nothing but dashes, and rows without
    // exactly three cells.
    if (cells.size() == 3 && cells[0].find_first_not_of("-") != std::string::npos)
      shown[cells[0]] = {cells[1], cells[2]};
  }
  std::map<std::string, std::vector<std::string>> built;
  for (const ProfileRow& row : Rows())
    built[row.readmeLabel] = {row.latino, row.internacional};
  // Comparing whole maps catches a row missing from the README as well as one that Rows does not
  // have; the order of rows does not matter.
  EXPECT_EQ(shown, built);
#else
  GTEST_SKIP() << "the README is checked by the build that can read the source folder";
#endif
}

}  // namespace
