/*
 * Walks the path once, using the vector as a stack of views into the caller's text, which must
 * outlive the result.
 */
#include "platform/rules/DrivePath.h"

std::optional<std::vector<std::string_view>> DriveElements(std::string_view path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 3 || (path[0] != 'C' && path[0] != 'c') || path[1] != ':' ||
      !separator(path[2]))
    return std::nullopt;
  std::vector<std::string_view> elements;
  std::size_t start = 3;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !separator(path[end]))
      ++end;
    const std::string_view element = path.substr(start, end - start);
    if (element == "..") {
      // "C:\a\..\b" gives just "b"; "C:\a\..\..\b" finds the stack empty at the second ".." and
      // fails.
      if (elements.empty())
        return std::nullopt;
      elements.pop_back();
    } else if (!element.empty() && element != ".") {
      elements.push_back(element);
    }
    start = end + 1;
  }
  return elements;
}
