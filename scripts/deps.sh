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

zeltro_install_deps() {
    local missing=()
    local pkg
    for pkg in "${zeltro_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]} ..." >&2
    apt-get update -qq >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}
