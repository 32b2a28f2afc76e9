# Supporting-calculation texts: three character variants of one readable source, written into
# the installation folder by calcgen.
set(REPORTS_CALC_SOURCE ${CMAKE_SOURCE_DIR}/install/REPORTS/sources/calcs.txt)
set(REPORTS_CALC_OUTPUTS ${PVN_INSTALL_DIR}/CALCS.DAT ${PVN_INSTALL_DIR}/TCALCS.DAT ${PVN_INSTALL_DIR}/WCALCS.DAT)
add_custom_command(OUTPUT ${REPORTS_CALC_OUTPUTS}
  COMMAND calcgen ${REPORTS_CALC_SOURCE} ${PVN_INSTALL_DIR}
  DEPENDS calcgen ${REPORTS_CALC_SOURCE}
  COMMENT "Supporting-calculation texts" VERBATIM)
add_custom_target(report_calc_texts DEPENDS ${REPORTS_CALC_OUTPUTS})
add_dependencies(shipped_data report_calc_texts)

# A batch run needs no window system: with no display at all it still ends normally, saying on
# standard error that its list is missing.
add_test(NAME pvn4.BatchRunWithoutWindowSystem COMMAND pvn4 -BNO_SUCH_LIST.LST)
set_tests_properties(pvn4.BatchRunWithoutWindowSystem PROPERTIES
  PASS_REGULAR_EXPRESSION "The batch list 'NO_SUCH_LIST.LST' could not be opened"
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;DISPLAY=;WAYLAND_DISPLAY=;PVN_INSTALL_DIR=${PVN_INSTALL_DIR}/"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
