#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The elements of a full path on drive C: ("C:\a\b" gives "a", "b"; the drive letter in either
// case, '/' also separating, empty and "." elements dropped, ".." taking back the element before
// it). Nothing when the path is not a full path on C: or climbs above the drive.
std::optional<std::vector<std::string_view>> DriveElements(std::string_view path);
