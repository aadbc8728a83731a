# Writes OUTPUT, a C++ header holding the text of each GLSL file in SOURCES (a ;-list) as
# convoy::glsl::k<Name>, where <Name> is the file's name without ".glsl" in PascalCase
# (sky_fragment.glsl: kSkyFragment), and convoy::glsl::kVersion, the first line(s) of every
# shader for DIALECT: "330" (desktop OpenGL 3.3 core) or "300es" (OpenGL ES 3.0 and WebGL 2,
# whose shaders need default precisions too). The shaders are written in the GLSL both
# dialects share; a file starting with the desktop's "#version 330 core" line has that line
# replaced by kVersion, and the code puts kVersion before the files that have none. Otherwise
# the text is kept byte for byte. Run with cmake -P.
set(desktop_version "#version 330 core\n")
if(DIALECT STREQUAL "330")
    set(version "${desktop_version}")
elseif(DIALECT STREQUAL "300es")
    # Fragment shaders have no default float precision on ES, and the shadow sampler none in
    # any stage; highp everywhere keeps the arithmetic the desktop's.
    set(version "#version 300 es\nprecision highp float;\nprecision highp int;\n")
    string(APPEND version "precision highp sampler2D;\nprecision highp sampler2DShadow;\n")
else()
    message(FATAL_ERROR "embed_glsl.cmake: DIALECT is \"${DIALECT}\"; give 330 or 300es")
endif()
string(LENGTH "${desktop_version}" desktop_version_length)
set(out "// Generated from src/platform/render/shaders/*.glsl by embed_glsl.cmake; do not edit.\n")
string(APPEND out "#pragma once\n\nnamespace convoy::glsl {\n\n")
string(APPEND out "inline constexpr const char kVersion[] = R\"glsl(${version})glsl\";\n\n")
foreach(source IN LISTS SOURCES)
    get_filename_component(stem "${source}" NAME_WE)
    string(REPLACE "_" ";" words "${stem}")
    set(name "k")
    foreach(word IN LISTS words)
        string(SUBSTRING "${word}" 0 1 first)
        string(SUBSTRING "${word}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        string(APPEND name "${first}${rest}")
    endforeach()
    file(READ "${source}" text)
    if(text STREQUAL "")
        message(FATAL_ERROR "${source}: empty shader")
    endif()
    string(FIND "${text}" "${desktop_version}" version_at)
    if(version_at EQUAL 0)
        string(SUBSTRING "${text}" ${desktop_version_length} -1 text)
        set(text "${version}${text}")
    endif()
    string(FIND "${text}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${source}: holds )glsl\" which ends the embedded text early")
    endif()
    string(APPEND out "inline constexpr const char ${name}[] = R\"glsl(${text})glsl\";\n\n")
endforeach()
string(APPEND out "}  // namespace convoy::glsl\n")
# Rewritten only when it changes, so that an unchanged shader set rebuilds nothing.
file(WRITE "${OUTPUT}.new" "${out}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
