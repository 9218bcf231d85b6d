#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Sourced by the other scripts; as root it installs with apt-get, otherwise it says which
# packages to install and stops. zeltro_packages is what building the command needs;
# the test scripts name what they need beyond it.
zeltro_packages=(cmake ninja-build g++)
# libcups2: loaded by cups:QUEUE printers at run time (nothing about CUPS is needed to
# build); cups: the scheduler, its tools and the socket backend that the CUPS printer tests run.
zeltro_test_packages=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
    libcups2 cups)

# Packages named after --no-install-recommends are installed without their recommends (groff
# would bring ghostscript and imagemagick, which turning a man page into HTML does not need).
zeltro_install_deps() {
    local missing=() lean=()
    local pkg no_recommends=0
    for pkg in "${zeltro_packages[@]}" "$@"; do
        if [ "$pkg" = --no-install-recommends ]; then
            no_recommends=1
            continue
        fi
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' && continue
        if [ "$no_recommends" -eq 1 ]; then lean+=("$pkg"); else missing+=("$pkg"); fi
    done
    [ $((${#missing[@]} + ${#lean[@]})) -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]} ${lean[*]}" >&2
        [ ${#missing[@]} -eq 0 ] || echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        [ ${#lean[@]} -eq 0 ] || echo "and: sudo apt-get install --no-install-recommends ${lean[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]} ${lean[*]} ..." >&2
    apt-get update -qq >&2 || return 1
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2 || return 1
    fi
    if [ ${#lean[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${lean[@]}" >&2 || return 1
    fi
}
