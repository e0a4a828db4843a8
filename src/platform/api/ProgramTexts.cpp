#include "platform/api/ProgramTexts.h"

namespace {

std::string Named(std::string_view what, std::string_view name) {
  return std::string(what) + " '" + std::string(name) + "'";
}

}  // namespace

std::string EditionNotFoundText(std::string_view editionName) {
  return "Error: No se Encontro Skarrow WC " + std::string(editionName);
}

std::string RegistryGetDataFailureText(std::string_view valueName) {
  return Named("Failed to get data for", valueName);
}

std::string RegistrySetDataFailureText(std::string_view valueName) {
  return Named("Failed to set data for", valueName);
}

std::string RegistryInvalidTypeText(std::string_view valueName) {
  return Named("Invalid data type for", valueName);
}

std::string StartFailureText(std::string_view program, std::string_view reason) {
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
    reason.remove_suffix(1);
  return "Failed to start '" + std::string(program) + "': " + std::string(reason);
}

std::string SearchProgressText(std::uint64_t folders) {
  std::string digits = std::to_string(folders);
  // Thousands are set apart by full stops, as Spanish writes them.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, '.');
  }
  // "leída(s)" with its Windows-1252 í.
  return digits + (folders == 1 ? " carpeta le\355da" : " carpetas le\355das");
}
