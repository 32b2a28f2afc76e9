# PVN4's resource scripts (flownet/resources/*.rc) compiled into flownet_lib as texts; the program
# registers them at start. Editing a script re-runs the configuration.
file(GLOB PVN4_RC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/flownet/resources/*.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PVN4_RC_FILES})
set(pvn4_rc_cpp "// Generated from flownet/resources/*.rc by cmake/pvn4_resources.cmake.\n")
string(APPEND pvn4_rc_cpp "#include <cstddef>\n\nextern const char* const kPvn4ResourceScripts[];\n")
string(APPEND pvn4_rc_cpp "extern const char* const kPvn4ResourceOrigins[];\nextern const size_t kPvn4ResourceCount;\n\n")
set(pvn4_rc_texts "")
set(pvn4_rc_names "")
list(LENGTH PVN4_RC_FILES pvn4_rc_count)
foreach(rc ${PVN4_RC_FILES})
  file(READ ${rc} text)
  get_filename_component(name ${rc} NAME)
  string(APPEND pvn4_rc_texts "    R\"PVN4RCSCRIPT(${text})PVN4RCSCRIPT\",\n")
  string(APPEND pvn4_rc_names "    \"${name}\",\n")
endforeach()
string(APPEND pvn4_rc_cpp "const char* const kPvn4ResourceScripts[] = {\n${pvn4_rc_texts}    nullptr};\n")
string(APPEND pvn4_rc_cpp "const char* const kPvn4ResourceOrigins[] = {\n${pvn4_rc_names}    nullptr};\n")
string(APPEND pvn4_rc_cpp "const size_t kPvn4ResourceCount = ${pvn4_rc_count};\n")
file(WRITE ${CMAKE_BINARY_DIR}/generated/pvn4_resources.cpp.new "${pvn4_rc_cpp}")
configure_file(${CMAKE_BINARY_DIR}/generated/pvn4_resources.cpp.new
               ${CMAKE_BINARY_DIR}/generated/pvn4_resources.cpp COPYONLY)
target_sources(flownet_lib PRIVATE ${CMAKE_BINARY_DIR}/generated/pvn4_resources.cpp)

# The pictures of the control-bar and tool-box buttons, drawn by gen_buttons.
set(PVN4_BUTTONS_DIR ${PVN_INSTALL_DIR}/BITMAPS/BUTTONS)
add_custom_command(OUTPUT ${PVN4_BUTTONS_DIR}/TB24331.BMP
  COMMAND gen_buttons ${PVN4_BUTTONS_DIR}
  DEPENDS gen_buttons VERBATIM)
add_custom_target(pvn4_buttons DEPENDS ${PVN4_BUTTONS_DIR}/TB24331.BMP)
add_dependencies(shipped_data pvn4_buttons)

# The mouse cursors and the main frame's icon, drawn by gen_cursors beside the buttons.
add_custom_command(OUTPUT ${PVN4_BUTTONS_DIR}/PVN4.ICO
  COMMAND gen_cursors ${PVN4_BUTTONS_DIR}
  DEPENDS gen_cursors VERBATIM)
add_custom_target(pvn4_cursors DEPENDS ${PVN4_BUTTONS_DIR}/PVN4.ICO)
add_dependencies(shipped_data pvn4_cursors)

# The component pictures (library dialog, component strip, P&ID drawing), drawn by gen_pictures.
set(PVN4_PICTURES_DIR ${PVN_INSTALL_DIR}/BITMAPS)
add_custom_command(OUTPUT ${PVN4_PICTURES_DIR}/NOTHERE.BMP
  COMMAND gen_pictures ${PVN4_PICTURES_DIR}
  DEPENDS gen_pictures VERBATIM)
add_custom_target(pvn4_pictures DEPENDS ${PVN4_PICTURES_DIR}/NOTHERE.BMP)
add_dependencies(shipped_data pvn4_pictures)
