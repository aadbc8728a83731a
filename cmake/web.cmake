# The web build (emscripten): the same sources, with the libraries from the prefix that
# scripts/web builds from Debian's source packages ($CONVOY_WEB_DEPS). The targets that the
# desktop build finds through find_package and pkg-config are made here, under the same
# names, so that every area's CMakeLists.txt stays as it is.
if(NOT CONVOY_WEB_DEPS)
    set(CONVOY_WEB_DEPS "$ENV{CONVOY_WEB_DEPS}")
endif()
if(NOT EXISTS "${CONVOY_WEB_DEPS}/.complete")
    message(FATAL_ERROR "CONVOY_WEB_DEPS (\"${CONVOY_WEB_DEPS}\") is not a finished web prefix: build with scripts/web")
endif()
set(web_include "${CONVOY_WEB_DEPS}/include")
set(web_lib "${CONVOY_WEB_DEPS}/lib")

# WebAssembly's own exceptions, for every object (the game catches parse errors).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Header-only libraries, through the prefix's links to the machine's own headers.
add_library(web_fmt INTERFACE)
target_include_directories(web_fmt SYSTEM INTERFACE "${web_include}")
target_compile_definitions(web_fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS web_fmt)
add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE "${web_include}")
foreach(alias nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
    add_library(${alias} ALIAS web_headers)
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)

# Bullet: the three libraries the game uses.
add_library(web_bullet INTERFACE)
target_include_directories(web_bullet SYSTEM INTERFACE "${web_include}/bullet")
target_link_libraries(web_bullet INTERFACE "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a"
                                           "${web_lib}/libLinearMath.a")
add_library(PkgConfig::BULLET ALIAS web_bullet)
add_library(PkgConfig::BENCH_BULLET ALIAS web_bullet)

# SDL2 and SDL2_mixer, static.
add_library(web_sdl2 INTERFACE)
target_include_directories(web_sdl2 SYSTEM INTERFACE "${web_include}/SDL2")
target_link_libraries(web_sdl2 INTERFACE "${web_lib}/libSDL2.a")
add_library(SDL2::SDL2 ALIAS web_sdl2)
add_library(web_sdl2_mixer INTERFACE)
target_link_libraries(web_sdl2_mixer INTERFACE "${web_lib}/libSDL2_mixer.a" web_sdl2)
add_library(SDL2_mixer::SDL2_mixer ALIAS web_sdl2_mixer)

# WebGL 2 is OpenGL ES 3.0: emscripten's own headers and library.
add_library(OpenGL::GL INTERFACE IMPORTED)

# Dear ImGui from its source, with its SDL and OpenGL ES 3 backends, and stb's image
# reading and writing (the desktop links Debian's libstb for them).
set(imgui_src "${CONVOY_WEB_DEPS}/src/imgui")
add_library(web_imgui STATIC
    "${imgui_src}/imgui.cpp" "${imgui_src}/imgui_draw.cpp" "${imgui_src}/imgui_tables.cpp"
    "${imgui_src}/imgui_widgets.cpp" "${imgui_src}/backends/imgui_impl_sdl.cpp"
    "${imgui_src}/backends/imgui_impl_opengl3.cpp" "${CMAKE_CURRENT_LIST_DIR}/web_stb.cpp")
target_include_directories(web_imgui SYSTEM PUBLIC "${imgui_src}" "${imgui_src}/backends" "${web_include}/stb")
target_compile_definitions(web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(web_imgui PUBLIC web_sdl2)
add_library(PkgConfig::IMGUI_STB ALIAS web_imgui)

# Every package above is already a target: find_package and pkg-config have nothing to
# find (CURL, the desktop's HTTP library, is not used on the web).
macro(find_package)
endmacro()
macro(pkg_check_modules)
endmacro()
