#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names as Windows holds them: Windows-1252 text, against the UTF-8 names of Linux.

// Whether Windows could hold `name` (Windows-1252) as a file name: no control character, none of
// <>:"/\|?*, and no dot or blank at its end. "." and ".." are no names here.
bool IsWindowsFileName(std::string_view name);

// Whether `name` is one of the entries "." and ".." that a folder lists for itself and its parent.
inline bool IsDots(std::string_view name) {
  return name == "." || name == "..";
}

// Writes the Windows-1252 form of the UTF-8 name `utf8` to `out` (room for utf8.size() bytes)
// and gives its length; 0 when the name is no valid UTF-8, holds a character that Windows-1252
// lacks, or could not be a Windows file name.
std::size_t Windows1252FileName(std::string_view utf8, char* out);

// The same, looked at where it lies: the name itself where it is plain ASCII (its Windows-1252
// form then), else its form written to `room` (utf8.size() bytes); empty where Windows could
// not hold it.
std::string_view Windows1252FileNameIn(std::string_view utf8, char* room);

// The UTF-8 form of Windows-1252 text: appended to `out`, or written to `buffer` (room for three
// bytes a character) with its length given.
void AppendUtf8(std::string_view text, std::string& out);
std::size_t Utf8Of(std::string_view text, char* buffer);

// Whether `a` comes before `b` in a folder listing of NTFS: names compared by their upper-cased
// UTF-16 form, code unit by code unit; names equal but for letter case by their own code units.
bool NtfsNameLess(std::string_view a, std::string_view b);
