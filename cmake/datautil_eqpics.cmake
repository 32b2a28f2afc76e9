# The pictures of the fluid editor's property equations, drawn by gen_eqpics into KDUTILS\BITMAPS.
set(DATAUTIL_EQPICS_DIR ${PVN_INSTALL_DIR}/KDUTILS/BITMAPS)
set(DATAUTIL_EQPICS)
foreach(id 10515 10516 10517 10518 10519)
  list(APPEND DATAUTIL_EQPICS ${DATAUTIL_EQPICS_DIR}/EQ${id}.BMP)
endforeach()
add_custom_command(OUTPUT ${DATAUTIL_EQPICS}
  COMMAND gen_eqpics ${DATAUTIL_EQPICS_DIR}
  DEPENDS gen_eqpics VERBATIM)
add_custom_target(datautil_eqpics DEPENDS ${DATAUTIL_EQPICS})
add_dependencies(shipped_data datautil_eqpics)
