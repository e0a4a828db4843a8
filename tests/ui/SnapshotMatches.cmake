# cmake -DTOOL=<duarelle-snapshot> -DSTATE=<state> -DDPI=<dpi> -DOUT=<png> [-DSHA256=<hash>]
#       -P SnapshotMatches.cmake
# Takes the snapshot; with SHA256, the PNG file must be exactly the one of that hash (the
# snapshot tool writes the same bytes for the same pixels).
execute_process(COMMAND ${TOOL} --dpi ${DPI} ${STATE} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "duarelle-snapshot --dpi ${DPI} ${STATE} failed: ${result}")
endif()
if(SHA256)
  file(SHA256 ${OUT} got)
  if(NOT got STREQUAL SHA256)
    message(FATAL_ERROR "${STATE} at ${DPI} dpi is not the picture it was (${OUT}, SHA-256 ${got}); "
                        "the references are drawn with the project's own fonts, third_party/liberation-fonts")
  endif()
endif()
