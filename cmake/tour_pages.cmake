# The pictures of the Getting Started pages (DEMO\*.bmp): the button pictures the pages point at,
# taken from the buttons gen_buttons draws.
set(TOUR_PICTURES
  ${PVN_INSTALL_DIR}/DEMO/htool.bmp
  ${PVN_INSTALL_DIR}/DEMO/calc.bmp
  ${PVN_INSTALL_DIR}/DEMO/print.bmp)
add_custom_command(OUTPUT ${TOUR_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PVN_INSTALL_DIR}/DEMO
  COMMAND ${CMAKE_COMMAND} -E copy ${PVN4_BUTTONS_DIR}/TB301.BMP ${PVN_INSTALL_DIR}/DEMO/htool.bmp
  COMMAND ${CMAKE_COMMAND} -E copy ${PVN4_BUTTONS_DIR}/TB915.BMP ${PVN_INSTALL_DIR}/DEMO/calc.bmp
  COMMAND ${CMAKE_COMMAND} -E copy ${PVN4_BUTTONS_DIR}/TB24337.BMP ${PVN_INSTALL_DIR}/DEMO/print.bmp
  DEPENDS ${PVN4_BUTTONS_DIR}/TB24331.BMP
  COMMENT "Copying the pictures of the Getting Started pages"
  VERBATIM)
add_custom_target(tour_pictures DEPENDS ${TOUR_PICTURES})
add_dependencies(tour_pictures pvn4_buttons)
add_dependencies(shipped_data tour_pictures)
