# Compiles files into a program as byte arrays, with a lookup by file name.
#
# duarelle_embed_assets(NAME <target> FUNCTION <C++ function> HEADER <include path>
#                       [FILES <files...>] [DIRECTORY <folder> PATTERNS <globs...>])
#
# Makes the static library <target>; `#include "<include path>"` declares
#   std::span<const unsigned char> <FUNCTION>(std::string_view fileName);
# which gives a file's bytes by its name without folder (empty when there is no such file).
# Files found by DIRECTORY/PATTERNS are looked for again at every build, so new files appear.

set(DUARELLE_EMBED_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(duarelle_embed_assets)
  cmake_parse_arguments(ARG "" "NAME;FUNCTION;HEADER;DIRECTORY" "FILES;PATTERNS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_FUNCTION OR NOT ARG_HEADER)
    message(FATAL_ERROR "duarelle_embed_assets needs NAME, FUNCTION and HEADER")
  endif()
  set(files ${ARG_FILES})
  if(ARG_DIRECTORY)
    foreach(pattern IN LISTS ARG_PATTERNS)
      file(GLOB found CONFIGURE_DEPENDS ${ARG_DIRECTORY}/${pattern})
      list(APPEND files ${found})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES files)
  list(SORT files)

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_embedded)
  set(sources)
  set(declarations "")
  set(entries "")
  set(index 0)
  foreach(file IN LISTS files)
    get_filename_component(absolute ${file} ABSOLUTE)
    get_filename_component(name ${absolute} NAME)
    set(symbol "duarelle_asset_${ARG_NAME}_${index}")
    set(source ${out}/${symbol}.cpp)
    add_custom_command(
      OUTPUT ${source}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${absolute} -DOUTPUT=${source} -DSYMBOL=${symbol}
              -P ${DUARELLE_EMBED_FILE_SCRIPT}
      DEPENDS ${absolute} ${DUARELLE_EMBED_FILE_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    list(APPEND sources ${source})
    string(APPEND declarations "extern const unsigned char ${symbol}[];\n")
    string(APPEND declarations "extern const std::size_t ${symbol}_size;\n")
    string(APPEND entries "    {\"${name}\", ${symbol}, &${symbol}_size},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    set(entries "    {\"\", nullptr, nullptr},\n")
  endif()

  file(CONFIGURE OUTPUT ${out}/include/${ARG_HEADER} @ONLY CONTENT [[
#pragma once

#include <span>
#include <string_view>

// The bytes of an embedded file by its name; empty when there is no such file.
std::span<const unsigned char> @ARG_FUNCTION@(std::string_view fileName);
]])
  file(CONFIGURE OUTPUT ${out}/${ARG_NAME}_index.cpp @ONLY CONTENT [[
#include "@ARG_HEADER@"

#include <cstddef>

@declarations@
namespace {

struct Entry {
  std::string_view name;
  const unsigned char* bytes;
  const std::size_t* size;
};

const Entry kEntries[] = {
@entries@};

}  // namespace

std::span<const unsigned char> @ARG_FUNCTION@(std::string_view fileName) {
  for (const Entry& entry : kEntries) {
    if (entry.bytes != nullptr && entry.name == fileName) {
      return {entry.bytes, *entry.size};
    }
  }
  return {};
}
]])
  add_library(${ARG_NAME} STATIC ${out}/${ARG_NAME}_index.cpp ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${out}/include)
  target_compile_features(${ARG_NAME} PUBLIC cxx_std_20)
endfunction()
