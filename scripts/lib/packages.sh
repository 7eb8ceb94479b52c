# Debian packages the project needs, and a function that installs the missing ones.
# Sourced by scripts/run, scripts/test and scripts/bench.

KESTRUNE_BUILD_PACKAGES=(cmake make g++ pkg-config libfltk1.3-dev libgl-dev libglu1-mesa-dev freeglut3-dev
                         libcli11-dev nlohmann-json3-dev libtinygltf-dev)
# bindfs and fuse3 mount the folder that refuses chmod of the save tests.
KESTRUNE_TEST_PACKAGES=(googletest libgtest-dev xvfb xauth xdotool x11-utils imagemagick procps python3 python3-xlib
                        clang libclang-rt-14-dev bindfs fuse3 strace)

# Node.js and npm run the independent BVH reader of the interoperability tests
# (tests/interop). Only what is missing as a command is installed, so a Node.js
# installed some other way is kept.
kestrune_missing_interop_packages() {
    command -v node >/dev/null 2>&1 || echo nodejs
    command -v npm >/dev/null 2>&1 || echo npm
}

kestrune_missing_packages() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' \
            || echo "$pkg"
    done
}

# Installs whatever of the given packages is missing: as root with apt-get, else
# through sudo; when neither works, prints the exact command and fails.
kestrune_ensure_packages() {
    local missing
    missing=$(kestrune_missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    local install="apt-get install -y --no-install-recommends $missing"
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            runner=(sudo -n)
        else
            echo "Kestrune needs these Debian packages: $missing" >&2
            echo "Install them with:  sudo apt-get update && sudo $install" >&2
            return 1
        fi
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    # Waits for another install that holds the package lock instead of failing.
    local lock=(-o DPkg::Lock::Timeout=600)
    "${runner[@]}" apt-get "${lock[@]}" update -qq >/dev/null \
        && "${runner[@]}" $install "${lock[@]}" -qq >/dev/null \
        || { echo "Package installation failed; run: sudo apt-get update && sudo $install" >&2; return 1; }
}

# KESTRUNE_JOBS overrides the count, on a machine shared with other work.
kestrune_jobs() { echo "${KESTRUNE_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
