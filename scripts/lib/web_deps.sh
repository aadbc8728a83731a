# The web build's libraries (SDL2, SDL2_mixer, Bullet, Dear ImGui), built with emscripten
# from Debian's source packages of the versions the desktop build uses, once, into a cache
# outside the clone keyed by those versions and emcc's. Source it from the repository root
# after common.sh; convoy_web_deps then sets CONVOY_WEB_DEPS to the cache's prefix.

# Bump when the way the libraries are built changes, so that old caches are not reused.
CONVOY_WEB_RECIPE=1

# The Debian source package behind each desktop -dev package whose version keys the cache.
CONVOY_WEB_SOURCES=(
    "libsdl2-dev libsdl2"
    "libsdl2-mixer-dev libsdl2-mixer"
    "libbullet-dev bullet"
    "libimgui-dev imgui"
)

# Version of an installed binary package, without a binary-only rebuild suffix (+bN),
# which is the version of its source package.
convoy_source_version() {
    dpkg-query -W -f='${Version}' "$1" | sed 's/+b[0-9]*$//'
}

# A deb-src list made from the machine's own apt sources (the same archives, suites,
# components and keys), written into the apt state folder $1: sources.list for one-line
# entries, parts/machine.sources for deb822 stanzas. Nothing here names a host.
convoy_write_source_list() {
    local state=$1 file
    mkdir -p "$state/parts"
    : >"$state/sources.list"
    : >"$state/parts/machine.sources"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$state/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # A deb822 stanza of binary archives becomes the same stanza of source archives.
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 binary = 0
                 for (i = 1; i <= NF; i++) {
                     if ($i ~ /^Types:/ && (" " substr($i, 7) " ") ~ /[ \t]deb[ \t]/) { binary = 1 }
                 }
                 if (!binary) { next }
                 for (i = 1; i <= NF; i++) {
                     if ($i ~ /^Types:/) { print "Types: deb-src" } else { print $i }
                 }
                 print ""
             }' "$file" >>"$state/parts/machine.sources"
    done
    if [ ! -s "$state/sources.list" ] && [ ! -s "$state/parts/machine.sources" ]; then
        echo "error: no Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d/" >&2
        return 1
    fi
}

# Fetches and unpacks the source package NAME=VERSION into the current directory, with
# the apt state in $1 (lists of its own: the machine's lists are not touched).
convoy_fetch_source() {
    local state=$1 package=$2
    local apt_opts=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
        -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache")
    if [ ! -f "$state/updated" ]; then
        mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
        convoy_write_source_list "$state"
        apt-get "${apt_opts[@]}" update -qq
        touch "$state/updated"
    fi
    apt-get "${apt_opts[@]}" source -qq "$package"
}

convoy_web_deps() {
    export NODE_PATH=/usr/share/nodejs
    local emcc_version key pair dev src
    emcc_version=$(emcc -dumpversion)
    key="emcc-$emcc_version"
    for pair in "${CONVOY_WEB_SOURCES[@]}"; do
        read -r dev src <<<"$pair"
        key+="_${src}-$(convoy_source_version "$dev")"
    done
    key+="_r$CONVOY_WEB_RECIPE"
    local cache=${CONVOY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/convoy/web}
    CONVOY_WEB_DEPS="$cache/$key/prefix"
    export CONVOY_WEB_DEPS
    if [ -f "$CONVOY_WEB_DEPS/.complete" ]; then
        return 0
    fi
    echo "=== web: building the libraries with emscripten into $CONVOY_WEB_DEPS (once per version)"
    local work="$cache/$key/work"
    rm -rf "$work" "$CONVOY_WEB_DEPS"
    mkdir -p "$work" "$CONVOY_WEB_DEPS/include" "$CONVOY_WEB_DEPS/lib" "$CONVOY_WEB_DEPS/src"
    local jobs
    jobs=$(convoy_jobs)
    (
        set -euo pipefail
        cd "$work"
        for pair in "${CONVOY_WEB_SOURCES[@]}"; do
            read -r dev src <<<"$pair"
            convoy_fetch_source "$work/apt" "$src=$(convoy_source_version "$dev")"
        done
        local sdl mixer bullet imgui
        sdl=$(find . -maxdepth 1 -type d -name 'libsdl2-2*' | head -n 1)
        mixer=$(find . -maxdepth 1 -type d -name 'libsdl2-mixer-*' | head -n 1)
        bullet=$(find . -maxdepth 1 -type d -name 'bullet-*' | head -n 1)
        imgui=$(find . -maxdepth 1 -type d -name 'imgui-*' | head -n 1)
        local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$CONVOY_WEB_DEPS"
            -DBUILD_SHARED_LIBS=OFF)
        echo "=== web: SDL2 (its configure step runs emcc for every check: a few minutes)"
        emcmake cmake -S "$sdl" -B build-sdl "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
            >build-sdl.log 2>&1 || { tail -n 30 build-sdl.log; exit 1; }
        cmake --build build-sdl -j "$jobs" >>build-sdl.log 2>&1 || { tail -n 30 build-sdl.log; exit 1; }
        cmake --install build-sdl >>build-sdl.log 2>&1
        echo "=== web: SDL2_mixer (WAVE only)"
        local mixer_off=()
        local codec
        for codec in CMD FLAC MOD MIDI OPUS VORBIS MP3 GME WAVPACK; do
            mixer_off+=("-DSDL2MIXER_$codec=OFF")
        done
        emcmake cmake -S "$mixer" -B build-mixer "${common[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON \
            "${mixer_off[@]}" "-DCMAKE_PREFIX_PATH=$CONVOY_WEB_DEPS" "-DCMAKE_FIND_ROOT_PATH=$CONVOY_WEB_DEPS" \
            -DSDL2MIXER_DEPS_SHARED=OFF >build-mixer.log 2>&1 || { tail -n 30 build-mixer.log; exit 1; }
        cmake --build build-mixer -j "$jobs" >>build-mixer.log 2>&1 || { tail -n 30 build-mixer.log; exit 1; }
        cmake --install build-mixer >>build-mixer.log 2>&1
        echo "=== web: Bullet (dynamics, collision, linear math)"
        emcmake cmake -S "$bullet" -B build-bullet "${common[@]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
            -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
            -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF \
            >build-bullet.log 2>&1 || { tail -n 30 build-bullet.log; exit 1; }
        cmake --build build-bullet -j "$jobs" >>build-bullet.log 2>&1 || { tail -n 30 build-bullet.log; exit 1; }
        cmake --install build-bullet >>build-bullet.log 2>&1 || { tail -n 30 build-bullet.log; exit 1; }
        echo "=== web: Dear ImGui (sources; built with the game)"
        cp -r "$imgui" "$CONVOY_WEB_DEPS/src/imgui"
        # The header-only libraries come from the machine's own packages, through links: the
        # whole of /usr/include on emcc's path would bring glibc's headers.
        local lib
        for lib in glm nlohmann fmt CLI stb; do
            ln -s "/usr/include/$lib" "$CONVOY_WEB_DEPS/include/$lib"
        done
    )
    touch "$CONVOY_WEB_DEPS/.complete"
    rm -rf "$work"
}

# What the web build needs from Debian beyond the desktop's packages: emscripten (it brings
# clang, lld, binaryen and Node.js), dpkg-dev to unpack source packages, python3 to serve.
CONVOY_WEB_PACKAGES=(emscripten dpkg-dev python3 ccache)

# Builds the game's web bundle into build/web/ (cmake/web_bundle.cmake), with ccache for the
# game's own objects in a cache beside the libraries'.
convoy_web_build() {
    local cache=${CONVOY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/convoy/web}
    export NODE_PATH=/usr/share/nodejs
    export EM_COMPILER_WRAPPER=ccache CCACHE_DIR="$cache/ccache" CCACHE_MAXSIZE=2G CCACHE_BASEDIR="$PWD"
    emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DCONVOY_WEB_DEPS=$CONVOY_WEB_DEPS" >/dev/null
    cmake --build build/web-cmake -j "$(convoy_jobs)"
}
