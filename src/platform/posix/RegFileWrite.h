#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/posix/RegFileLock.h"
#include "platform/posix/RegFileRead.h"

// The registry file written: where a write goes, and its atomic and durable replacement.

// Where a write of `file` goes: the file itself, or the file that a symbolic link (or a chain
// of them) names, which may not exist yet; the link itself stays. Nothing when a link cannot
// be followed or belongs to another user (reported).
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& file);

// What makes a file's text: hands it piece by piece to the function it is given, and gives false
// as soon as that function does.
using RegFileText = std::function<bool(const std::function<bool(std::string_view)>& put)>;

// Replaces `target` with `text` so that a crash at any moment leaves either the old or the new
// file in full, and the new one is on disk on return. Under `lock`, on `target`'s folder.
// Returns the new file, or nothing when the write failed (reported).
std::optional<OpenedRegFile> ReplaceRegFile(const std::filesystem::path& target,
                                            const RegFileText& text, const RegFileLock& lock);

// Puts a file that a write leaves as it is on disk, with the rename that made it (another
// process may have crashed before it did); nothing to do for a file known to be there.
bool SyncRegFile(OpenedRegFile& file, const std::filesystem::path& target, const RegFileLock& lock);
