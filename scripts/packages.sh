#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, run and test.
# Add a dependency here when it arrives; setup.sh installs whatever is missing.

# Build tools and test frameworks.
EMBER_BUILD_PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
)

# Libraries the engine and the game link against.
EMBER_LIBRARY_PACKAGES=(
  zlib1g-dev
  # OpenGL ES 2 through EGL; Mesa's software renderer serves machines
  # without a GPU.
  libegl-dev
  libgles-dev
  libegl-mesa0
  libgl1-mesa-dri
)

EMBER_PACKAGES=("${EMBER_BUILD_PACKAGES[@]}" "${EMBER_LIBRARY_PACKAGES[@]}")
