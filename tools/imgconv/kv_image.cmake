# kv_add_image: builds one game image from an XPM (or PNG) source with the imgconv tool.
#
#   kv_add_image(NAME <img_name> SOURCE <file.xpm|file.png> PALETTE <palette file or "">
#                [SCALE <n>] [GRID <WxH>] [NO_KEY] [EXPECT <WxH>] [DEPENDS <files or targets>...])
#
# Adds a custom command that writes ${KV_DATA_DIR}/<img_name> (the paletted image the game loads) and
# ${CMAKE_BINARY_DIR}/previews/<img_name>.png (an enlarged preview: SCALE times, default 3, with an
# optional cell grid; colour-keyed pixels show as a grey checkerboard unless NO_KEY is given).
# EXPECT makes the build fail when the source is not exactly that size. A relative SOURCE is taken
# from the current source directory; a generated SOURCE must be the OUTPUT of a custom command in
# the same directory (list its generator target or file in DEPENDS as well if needed).
#
# The data file is appended to the variable KV_IMAGE_OUTPUTS of the calling scope, so a family ends with
#   add_custom_target(data_images_<family> DEPENDS ${KV_IMAGE_OUTPUTS})
#   kv_add_data_target(data_images_<family>)
function(kv_add_image)
  cmake_parse_arguments(KVI "NO_KEY" "NAME;SOURCE;PALETTE;SCALE;GRID;EXPECT" "DEPENDS" ${ARGN})
  if(NOT KVI_NAME OR NOT KVI_SOURCE)
    message(FATAL_ERROR "kv_add_image needs NAME and SOURCE")
  endif()
  get_filename_component(source ${KVI_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${KV_DATA_DIR}/${KVI_NAME})
  set(preview_dir ${CMAKE_BINARY_DIR}/previews)
  set(preview ${preview_dir}/${KVI_NAME}.png)
  set(args -o ${output} --preview ${preview})
  set(deps imgconv ${source})
  if(KVI_PALETTE)
    get_filename_component(palette ${KVI_PALETTE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --palette ${palette})
    list(APPEND deps ${palette})
  endif()
  if(KVI_SCALE)
    list(APPEND args --scale ${KVI_SCALE})
  else()
    list(APPEND args --scale 3)
  endif()
  if(KVI_GRID)
    list(APPEND args --grid ${KVI_GRID})
  endif()
  if(KVI_EXPECT)
    list(APPEND args --expect ${KVI_EXPECT})
  endif()
  if(KVI_NO_KEY)
    list(APPEND args --no-key)
  endif()
  add_custom_command(
    OUTPUT ${output} ${preview}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_DATA_DIR} ${preview_dir}
    COMMAND imgconv ${args} ${source}
    DEPENDS ${deps} ${KVI_DEPENDS}
    COMMENT "Converting image ${KVI_NAME}"
    VERBATIM)
  set(KV_IMAGE_OUTPUTS ${KV_IMAGE_OUTPUTS} ${output} PARENT_SCOPE)
endfunction()
