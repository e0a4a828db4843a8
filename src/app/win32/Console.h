#pragma once

#include <string>

// Tells the user `text` (lines ending in a line feed) as a program started from a command
// prompt is expected to: on the standard output (or error) it was given, else on the console
// of the prompt it was started from, else, started from a shortcut or Explorer, in a message
// box captioned "Duarelle". Returns false when the text could not be written.
bool TellUser(const std::string& text, bool isError);
