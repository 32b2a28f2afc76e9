# The data utility's user manual, PVUSERMAN.pdf in the installation folder, written by manualgen
# from its readable source.
set(MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/install/MANUAL/sources/manual.txt)
set(MANUAL_PDF ${PVN_INSTALL_DIR}/PVUSERMAN.pdf)
add_custom_command(OUTPUT ${MANUAL_PDF}
  COMMAND manualgen ${MANUAL_SOURCE} ${MANUAL_PDF}
  DEPENDS manualgen ${MANUAL_SOURCE}
  COMMENT "User manual of the data utility" VERBATIM)
add_custom_target(user_manual DEPENDS ${MANUAL_PDF})
add_dependencies(shipped_data user_manual)
