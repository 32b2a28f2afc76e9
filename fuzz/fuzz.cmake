# The fuzz targets: configured only with -DPVN_FUZZ=ON and clang (fuzz/run does both). One program
# per reader, all from fuzz/targets.cpp; the libraries are built with the same instrumentation.
set(PVN_FUZZ_TARGETS
  network:T_NETWORK branch:T_BRANCH
  catalogue_fluid:T_CATALOGUE:F catalogue_constant:T_CATALOGUE:C catalogue_size:T_CATALOGUE:S
  catalogue_parameter:T_CATALOGUE:T catalogue_flow:T_CATALOGUE:W catalogue_pipe:T_CATALOGUE:P
  catalogue_material:T_CATALOGUE:M catalogue_units:T_CATALOGUE:U catalogue_pump:T_CATALOGUE:D
  pipe_spec:T_PIPE_SPEC material:T_MATERIAL library:T_LIBRARY pump:T_PUMP fluid:T_FLUID
  gas_family:T_GAS_FAMILY steam:T_STEAM units:T_UNITS defaults:T_DEFAULTS template:T_TEMPLATE
  calc_texts:T_CALC_TEXTS resources:T_RESOURCES bmp:T_BMP trailer:T_TRAILER)
add_custom_target(fuzz_targets)
foreach(entry ${PVN_FUZZ_TARGETS})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 kind)
  add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/fuzz/targets.cpp)
  target_compile_definitions(fuzz_${name} PRIVATE FUZZ_KIND=${kind})
  list(LENGTH parts n)
  if(n GREATER 2)
    list(GET parts 2 letter)
    target_compile_definitions(fuzz_${name} PRIVATE FUZZ_CATALOGUE="${letter}")
  endif()
  target_compile_definitions(fuzz_${name} PRIVATE FUZZ_INSTALL_DIR="${CMAKE_SOURCE_DIR}/build/pvn/")
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/datautil)
  target_link_libraries(fuzz_${name} PRIVATE flownet_lib datautil_lib platform Qt6::Widgets Qt6::PrintSupport)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${name})
endforeach()
