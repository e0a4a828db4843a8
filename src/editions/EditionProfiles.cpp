/*
 * Looks up rows of an editions table: directly by index for an edition, by a scan in row order for
 * a host, where the first exact match wins.
 */
#include "editions/EditionProfiles.h"

#include <stdexcept>

// The size test runs first, so a short table is not read past its end. The reference points into
// the caller's rows and is valid only while they live.
const EditionProfile& ProfileOf(Edition edition, Editions table) {
  // No edition stands in for another: one the table lacks is a fault of the caller.
  if (IndexOf(edition) >= table.size() || table[IndexOf(edition)].edition != edition)
    throw std::out_of_range("no row for edition " + std::to_string(IndexOf(edition)));
  return table[IndexOf(edition)];
}

std::string EditionSuffix(Edition edition, Editions table) {
  return "\\" + std::string(ProfileOf(edition, table).subkeyName);
}

std::optional<Edition> EditionByBrokerHost(std::string_view host, Editions table) {
  for (const EditionProfile& profile : table) {
    if (profile.brokerHost == host)
      return profile.edition;
  }
  return std::nullopt;
}

std::optional<Edition> EditionByBuddyHost(std::string_view host, Editions table) {
  for (const EditionProfile& profile : table) {
    if (profile.buddyHost == host)
      return profile.edition;
  }
  return std::nullopt;
}
