/*
 * Gives no identity for any path; backends that know one override this.
 */
#include "platform/seams/FileSystem.h"

std::optional<FolderIdentity> FileSystem::IdentityOf(std::string_view) {
  return std::nullopt;
}
