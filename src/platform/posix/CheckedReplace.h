#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

// Puts `text` in `folder` as `name` so that a crash leaves the old file or the new one whole:
// a new file beside it with `mode` and the owner of `like`, on disk, read back and checked by
// `check`, renamed over it, the folder on disk. Why it failed is said on standard error.
bool ReplaceChecked(const std::filesystem::path& folder, const std::string& name,
                    const std::string& text, mode_t mode, const struct stat* like,
                    const std::function<bool(const std::string& readBack)>& check);
