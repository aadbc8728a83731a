# The web bundle, written to CONVOY_WEB_OUTPUT (build/web by default):
#   index.html, the shell's scripts, manifest.webmanifest, sw.js  the page (web/)
#   convoy.js, convoy.wasm, convoy.data                           the game and its content
#   icons/icon-N.png                                              drawn by the icon tool
#   headless/convoy.js, headless/assets/                          the headless game for Node.js
set(CONVOY_WEB_OUTPUT "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Where the web bundle is written")
set(web_out "${CONVOY_WEB_OUTPUT}")

# Options that shape the module go to every program.
# (The headless programs link the renderer too, so they know WebGL 2's functions as well.)
# SDL's audio calls two of emscripten's JavaScript helpers by name, which the link must keep
# (named in a file: a "$" on the command line would not survive the build tool).
set(web_link_common -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web_library_funcs.json")

# The UI's font, from the machine's fonts-dejavu-core, where the desktop finds it.
set(web_font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(NOT EXISTS "${web_font}")
    message(FATAL_ERROR "${web_font} is missing (Debian's fonts-dejavu-core)")
endif()

# The page's game: WebGL 2, the data and config directories in IndexedDB (the shell mounts
# them), the content preloaded at /assets and the font at its desktop path. main returns while the page's frames go on.
set_target_properties(convoy PROPERTIES OUTPUT_NAME convoy SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${web_out}")
target_link_options(convoy PRIVATE ${web_link_common} -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=['_main','_convoy_ui_buttons']" "--post-js=${CMAKE_CURRENT_LIST_DIR}/web_post.js"
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets" "--exclude-file=*README.md"
    "--preload-file=${web_font}@${web_font}")
set_property(TARGET convoy APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/assets"
    "${CMAKE_CURRENT_LIST_DIR}/web_post.js")

# The headless game for Node.js: the real file system, one file.
add_executable(convoy_headless "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
target_link_libraries(convoy_headless PRIVATE convoy_warnings convoy_app_window)
set_target_properties(convoy_headless PROPERTIES OUTPUT_NAME convoy SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${web_out}/headless")
target_link_options(convoy_headless PRIVATE ${web_link_common} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
    -sEXIT_RUNTIME=1 "--pre-js=${CMAKE_CURRENT_LIST_DIR}/web_headless_pre.js")
set_property(TARGET convoy_headless APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/web_headless_pre.js")
add_custom_command(TARGET convoy_headless POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/assets" "${web_out}/headless/assets")

# The web app's icons, drawn by the desktop's icon tool built for Node.js.
add_executable(convoy_web_icon_tool "${PROJECT_SOURCE_DIR}/packaging/icon_tool.cpp")
target_link_libraries(convoy_web_icon_tool PRIVATE convoy_warnings convoy_window)
target_link_options(convoy_web_icon_tool PRIVATE ${web_link_common} -sENVIRONMENT=node -sNODERAWFS=1
    -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
set(web_icons "${web_out}/icons/icon-192.png" "${web_out}/icons/icon-512.png")
add_custom_command(OUTPUT ${web_icons}
    COMMAND node "$<TARGET_FILE:convoy_web_icon_tool>" --web "${web_out}/icons"
    DEPENDS convoy_web_icon_tool
    COMMENT "Drawing the web app's icons")

# The page: the shell's files, and the service worker stamped with a hash of the bundle's
# files (web/stamp.cmake), so that a changed bundle is cached anew.
file(GLOB web_shell CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/web/*")
list(FILTER web_shell EXCLUDE REGEX "/(README\\.md|stamp\\.cmake|sw\\.js)$")
set(web_shell_out)
foreach(file ${web_shell})
    get_filename_component(name "${file}" NAME)
    add_custom_command(OUTPUT "${web_out}/${name}"
        COMMAND ${CMAKE_COMMAND} -E copy "${file}" "${web_out}/${name}"
        DEPENDS "${file}")
    list(APPEND web_shell_out "${web_out}/${name}")
endforeach()
add_custom_command(OUTPUT "${web_out}/sw.js"
    COMMAND ${CMAKE_COMMAND} "-DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js" "-DDIR=${web_out}"
            -P "${PROJECT_SOURCE_DIR}/web/stamp.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/web/sw.js" "${PROJECT_SOURCE_DIR}/web/stamp.cmake" ${web_icons} ${web_shell_out}
            convoy "$<TARGET_FILE:convoy>"
    COMMENT "Stamping the service worker")
add_custom_target(convoy_web_page ALL DEPENDS "${web_out}/sw.js")
add_dependencies(convoy_web_page convoy convoy_headless)
