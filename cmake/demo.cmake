# The demo networks of the installation folder (DEMO\COOLING.NET, STEAM.NET, AIR.NET), built in
# code by demogen and written through PVN4's own network writer. The generator needs the steam
# tables and every catalogue PVN4 loads at start-up (the compressibility chart among them) in the
# installation folder first: it solves with what the program solves with. It prints the solver
# harness's verdict on each network into the build log.
set(DEMO_NETWORKS
  ${PVN_INSTALL_DIR}/DEMO/COOLING.NET
  ${PVN_INSTALL_DIR}/DEMO/STEAM.NET
  ${PVN_INSTALL_DIR}/DEMO/AIR.NET)
add_custom_command(OUTPUT ${DEMO_NETWORKS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo-drive/c/PVN4TEMP
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
          PVN_INSTALL_DIR=${PVN_INSTALL_DIR}/
          PVN_DRIVE_ROOT=${CMAKE_BINARY_DIR}/demo-drive
          PVN_REGISTRY=${CMAKE_BINARY_DIR}/demo-registry.ini
          $<TARGET_FILE:demogen> ${PVN_INSTALL_DIR}/DEMO
  DEPENDS demogen
    ${CMAKE_SOURCE_DIR}/install/PUMPS/sources/pumps.txt
    ${CMAKE_SOURCE_DIR}/install/FLUIDS/sources/fluids.txt
    ${CMAKE_SOURCE_DIR}/install/UNITS/sources/units.txt
    ${PVN_INSTALL_DIR}/FLUIDS/COMPRESS.FAM
  COMMENT "Generating the demo networks in DEMO"
  VERBATIM)
add_custom_target(demo_networks DEPENDS ${DEMO_NETWORKS})
add_dependencies(demo_networks install_tree steam_tables shipped_compress shipped_fluids shipped_pumps
  shipped_units shipped_pipes shipped_materials shipped_components)
add_dependencies(shipped_data demo_networks)
