# Small valid PNG and JPEG files of every kind the picture decoders handle,
# made at build time by make_picture_seeds into FOLDER/fuzz_png and
# FOLDER/fuzz_jpeg: the fuzzers' seeds, and pictures the decoder tests read.
function(lumiq_picture_seeds target folder)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  add_executable(make_picture_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/make_picture_seeds.cpp)
  target_link_libraries(make_picture_seeds PRIVATE PNG::PNG JPEG::JPEG)
  add_custom_command(
    OUTPUT ${folder}/made
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
    COMMAND make_picture_seeds ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${folder}/made
    DEPENDS make_picture_seeds
    COMMENT "Making the picture seeds")
  add_custom_target(${target} ALL DEPENDS ${folder}/made)
endfunction()
