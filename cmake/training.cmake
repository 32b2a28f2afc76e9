# The training networks of the installation folder (TRAINING\TOC.NET, which the training start
# opens, and the lessons its links open), built in code by traingen and written through PVN4's
# own network writer.
set(TRAINING_NETWORKS
  ${PVN_INSTALL_DIR}/TRAINING/TOC.NET
  ${PVN_INSTALL_DIR}/TRAINING/BRANCH.NET
  ${PVN_INSTALL_DIR}/TRAINING/LOOP.NET)
add_custom_command(OUTPUT ${TRAINING_NETWORKS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo-drive/c/PVN4TEMP
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
          PVN_INSTALL_DIR=${PVN_INSTALL_DIR}/
          PVN_DRIVE_ROOT=${CMAKE_BINARY_DIR}/demo-drive
          PVN_REGISTRY=${CMAKE_BINARY_DIR}/demo-registry.ini
          $<TARGET_FILE:traingen> ${PVN_INSTALL_DIR}/TRAINING
  DEPENDS traingen
    ${CMAKE_SOURCE_DIR}/install/FLUIDS/sources/fluids.txt
    ${CMAKE_SOURCE_DIR}/install/UNITS/sources/units.txt
  COMMENT "Generating the training networks in TRAINING"
  VERBATIM)
add_custom_target(training_networks DEPENDS ${TRAINING_NETWORKS})
add_dependencies(training_networks install_tree steam_tables shipped_fluids shipped_units demo_networks)
add_dependencies(shipped_data training_networks)
