# brisko_catalogues(<target>): compiles the message catalogue po/<language>.po of every language
# that po/LINGUAS names with gettext's msgfmt (which fails on a translation whose placeholders
# differ from the English) and compiles the results into <target>, listed by
# EmbeddedCatalogues() (engine/Catalogues.h).
find_program(BRISKO_MSGFMT msgfmt REQUIRED)
set(BRISKO_PO_DIR "${PROJECT_SOURCE_DIR}/po")

function(brisko_catalogues target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BRISKO_PO_DIR}/LINGUAS")
  file(STRINGS "${BRISKO_PO_DIR}/LINGUAS" lines)
  set(languages "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(APPEND languages ${words})
  endforeach()

  set(declarations "")
  set(entries "")
  foreach(language IN LISTS languages)
    set(po "${BRISKO_PO_DIR}/${language}.po")
    set(mo "${CMAKE_CURRENT_BINARY_DIR}/catalogues/${language}.mo")
    add_custom_command(OUTPUT "${mo}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/catalogues"
      COMMAND "${BRISKO_MSGFMT}" --check --output-file=${mo} ${po}
      DEPENDS "${po}"
      COMMENT "Compiling the ${language} catalogue" VERBATIM)
    string(MAKE_C_IDENTIFIER "kCatalogue_${language}" symbol)
    brisko_embed(${target} "${mo}" ${symbol})
    string(APPEND declarations "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}Size;\n")
    string(APPEND entries "      {\"${language}\", ${symbol}, ${symbol}Size},\n")
  endforeach()
  if(entries STREQUAL "")
    set(table "  return {};\n")
  else()
    set(table "  static const TEmbeddedCatalogue catalogues[] = {\n${entries}  };\n  return catalogues;\n")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/EmbeddedCatalogues.cpp")
  file(CONFIGURE OUTPUT "${out}" CONTENT "// Generated from po/LINGUAS; do not edit.
#include \"Catalogues.h\"

${declarations}
namespace brisko {

std::span<const TEmbeddedCatalogue> EmbeddedCatalogues() {
${table}}

}  // namespace brisko
" @ONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
