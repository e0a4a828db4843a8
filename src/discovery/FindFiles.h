#pragma once

#include <string>
#include <string_view>

class FileSystem;
class TStringList;

// Appends to `Found` the full path of every file in `Folder` whose name matches `Mask` and, when
// `Recursive`, of every such file in the folders below it: depth first, each folder's own
// matches after those below it, hidden and system entries included. Folders that cannot be
// listed are passed over silently, and so is a folder that a link leads back to while the
// search is still inside it. Folders are read on as many threads as the machine has cores.
void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive);

// The same with folders read on `threads` threads (1: on the caller's alone). The result is the
// same whatever the number.
void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, unsigned threads);
