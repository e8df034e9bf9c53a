# Run by `cmake --install` before anything is copied: sets `program`, the
# installed vandrel's full path that the desktop entry names, or stops the
# install with a sentence where no desktop could start it from an entry: a
# path that is not UTF-8 text (an entry holds text only), or one holding "%"
# (written "%%" as the Desktop Entry rules ask, GLib still looks for the
# program under the doubled name and drops the entry).
# Set before: entry_bindir.

if(IS_ABSOLUTE "${entry_bindir}")
  set(program "${entry_bindir}/vandrel")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${entry_bindir}/vandrel")
endif()

# Whether `text` is well-formed UTF-8, byte by byte.
function(vandrel_is_utf8 text result)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(pending 0) # continuation bytes still to come
  set(low 128)   # the range the next continuation byte must lie in
  set(high 191)
  set(index 0)
  while(index LESS length)
    string(SUBSTRING "${hex}" ${index} 2 byte)
    math(EXPR value "0x${byte}")
    math(EXPR index "${index} + 2")
    if(pending GREATER 0)
      if(value LESS low OR value GREATER high)
        set(${result} FALSE PARENT_SCOPE)
        return()
      endif()
      math(EXPR pending "${pending} - 1")
      set(low 128)
      set(high 191)
    elseif(value LESS 128)
    elseif(value GREATER_EQUAL 194 AND value LESS_EQUAL 223)
      set(pending 1)
    elseif(value GREATER_EQUAL 224 AND value LESS_EQUAL 239)
      set(pending 2)
      if(value EQUAL 224)
        set(low 160) # no overlong forms
      elseif(value EQUAL 237)
        set(high 159) # no surrogates
      endif()
    elseif(value GREATER_EQUAL 240 AND value LESS_EQUAL 244)
      set(pending 3)
      if(value EQUAL 240)
        set(low 144)
      elseif(value EQUAL 244)
        set(high 143) # nothing past U+10FFFF
      endif()
    else()
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endwhile()
  if(pending GREATER 0)
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

vandrel_is_utf8("${program}" program_is_text)
string(FIND "${program}" "%" percent_at)
if(NOT program_is_text)
  message(FATAL_ERROR "Vandrel is not installed: its desktop entry must name ${program}, and a desktop entry "
                      "holds only UTF-8 text. Choose an install prefix whose name is UTF-8.")
elseif(NOT percent_at EQUAL -1)
  message(FATAL_ERROR "Vandrel is not installed: its desktop entry must name ${program}, and GLib (GNOME and "
                      "others) drops an entry whose program's path holds \"%\". Choose an install prefix without "
                      "\"%\".")
endif()
