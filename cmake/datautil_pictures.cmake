# The pictures of the data utility's tool bar and file-selection dialog, drawn by gen_utilpics into KDUTILS\BITMAPS.
set(DATAUTIL_PICTURES_DIR ${PVN_INSTALL_DIR}/KDUTILS/BITMAPS)
add_custom_command(OUTPUT ${DATAUTIL_PICTURES_DIR}/TB10538.BMP ${DATAUTIL_PICTURES_DIR}/TB10514.BMP
  COMMAND gen_utilpics ${DATAUTIL_PICTURES_DIR}
  DEPENDS gen_utilpics VERBATIM)
add_custom_target(datautil_pictures DEPENDS ${DATAUTIL_PICTURES_DIR}/TB10538.BMP ${DATAUTIL_PICTURES_DIR}/TB10514.BMP)
add_dependencies(shipped_data datautil_pictures)
