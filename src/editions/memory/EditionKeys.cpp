/*
 * Fills a hive in memory with the values of an edition key or the active key, calling the hive
 * directly with full key paths.
 */
#include "editions/memory/EditionKeys.h"

#include "editions/KeyPaths.h"
#include "platform/memory/MemoryHive.h"

std::string EditionKeys::KeyOf(Edition edition) {
  return EditionsKeyPath + EditionSuffix(edition);
}

// Apart from folder and version, the values come from the edition's own profile, so they agree
// with the key's suffix.
void EditionKeys::PutEditionKey(Edition edition, std::string_view location, std::int32_t version) {
  const EditionProfile& profile = ProfileOf(edition);
  const std::string key = KeyOf(edition);
  hive.PutString(key, "Location", location);
  hive.PutString(key, "Url_Fetch", profile.defaultUrlFetch);
  hive.PutString(key, "Url_Notice", profile.defaultUrlNotice);
  hive.PutString(key, "Url_ForgotPwd", profile.defaultUrlForgotPwd);
  hive.PutString(key, "Url_Signup", profile.defaultUrlSignup);
  hive.PutString(key, "IP", profile.brokerHost);
  hive.PutString(key, "BuddyIP", profile.buddyHost);
  hive.PutInteger(key, "Version", version);
}

// Takes the host as text, so a host that belongs to no edition can be set too.
void EditionKeys::PutActiveKey(std::string_view buddyHost, std::int32_t version) {
  hive.PutString(ActiveKeyPath, "BuddyIP", buddyHost);
  hive.PutInteger(ActiveKeyPath, "Version", version);
}
