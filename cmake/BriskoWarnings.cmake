# brisko_warnings(<target>): the warning set every target of the project builds with.
function(brisko_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${BRISKO_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wno-sign-conversion $<$<BOOL:${BRISKO_WERROR}>:-Werror>)
  endif()
endfunction()
