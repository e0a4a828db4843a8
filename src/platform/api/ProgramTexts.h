#pragma once

// Every text the program itself shows in its windows, in one place: the message boxes' texts,
// the banner's count and the start failures, in the words (and the Windows-1252 letters) of the
// program it stands in for. What the Linux program says on standard error is in app/posix and
// platform/posix/DataRoot.

#include <cstdint>
#include <string>
#include <string_view>

// The box when the search of drive C: found no client INI file at all.
inline constexpr std::string_view kNoVersionFound =
    "Error: No se Encontro ninguna version de Skarrow WC";

// The box when an edition asked for is not installed: "Error: No se Encontro Skarrow WC Latino".
std::string EditionNotFoundText(std::string_view editionName);

// The registry's failures, as the box shows them: "Failed to get data for 'Version'".
std::string RegistryGetDataFailureText(std::string_view valueName);
std::string RegistrySetDataFailureText(std::string_view valueName);
std::string RegistryInvalidTypeText(std::string_view valueName);

// A program that did not start: "Failed to start 'C:\Juegos\KelLauncher.exe': File not found."
// The system's reason loses the line break and blanks it may end in.
std::string StartFailureText(std::string_view program, std::string_view reason);

// The banner's count of a long search: "12.345 carpetas leídas" (Windows-1252).
std::string SearchProgressText(std::uint64_t folders);
