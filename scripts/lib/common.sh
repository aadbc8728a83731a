# Shared by scripts/test and scripts/play. Source it from the repository root.

# Debian packages that building and testing Convoy needs.
CONVOY_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libfmt-dev libglm-dev libcli11-dev
    libbullet-dev libcurl4-openssl-dev
    libsdl2-dev libsdl2-mixer-dev libimgui-dev libstb-dev libgles-dev fonts-dejavu-core xvfb xauth
    chromium
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream lintian dpkg-dev file
)

# Installs whatever of CONVOY_PACKAGES (plus any extra names given) is missing, with
# apt-get as root or through sudo. Without either, prints the exact command and fails.
convoy_ensure_packages() {
    local wanted=("${CONVOY_PACKAGES[@]}" "$@")
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    else
        echo "error: these packages are missing and this script can neither run as root nor use sudo." >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get update && sudo ${cmd[*]}" >&2
        exit 1
    fi
}

convoy_jobs() {
    nproc 2>/dev/null || echo 2
}
