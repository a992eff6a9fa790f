# Helpers for COM modules: build settings, data blocks carried in a module, IDL compilation.

# A module loaded with dlopen and unloaded again: no "lib" prefix, calls inside it bind to
# its own definitions (its module object, its copies of inline templates), and no unique
# symbols that would keep it from unloading.
function(orv_com_module target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_libraries(${target} PRIVATE orvplat)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# Embeds FILE into TARGET as the data block KIND/ID (found with orvplat::FindModuleData).
function(orv_module_data target kind id file)
  get_filename_component(_abs ${file} ABSOLUTE)
  file(READ ${_abs} _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _size "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${kind}_${id}.cpp)
  file(CONFIGURE OUTPUT ${_out} CONTENT
"// Generated from ${_abs}.
#include \"platform/com/moduledata.h\"
static const unsigned char kData[] = {${_bytes}0x00};
ORV_MODULE_DATA(${kind}, ${id}, kData, ${_size});
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_abs})
  target_sources(${target} PRIVATE ${_out})
endfunction()
