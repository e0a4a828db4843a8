#pragma once

#include <string_view>

// Whether `path` is a full Windows path (a drive's "X:\" or a share's "\\"), not one that counts
// from a current folder or drive.
bool AbsoluteWindowsPath(std::string_view path);

// Whether `folder` is a full path of a folder on drive C:, ending in a backslash, as an import
// records an installation's folder: the client's program is that folder and its file name.
bool FolderOnDriveC(std::string_view folder);
