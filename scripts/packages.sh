#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, run and test.
# Add a dependency here when it arrives; setup.sh installs whatever is missing.

# Build tools and test frameworks.
EMBER_BUILD_PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  # Links the test programs far faster than the default linker.
  lld
  pkg-config
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # The sprite benchmark's SFML side (bench/sprites), built with the tests.
  libsfml-dev
)

# Libraries the engine and the game link against.
EMBER_LIBRARY_PACKAGES=(
  zlib1g-dev
  libpng-dev
  libjpeg-dev
  libtiff-dev
  libwebp-dev
  libtinyxml2-dev
  libminizip-dev
  libxxhash-dev
  # OpenGL ES 2 through EGL; Mesa's software renderer serves machines
  # without a GPU.
  libegl-dev
  libgles-dev
  libegl-mesa0
  libgl1-mesa-dri
  # System-font text: FreeType renders, fontconfig finds the font files;
  # the DejaVu fonts are the ones the tests draw with.
  libfreetype-dev
  libfontconfig-dev
  fonts-dejavu-core
  # 3D physics and navigation meshes behind the scene's dormant hooks.
  libbullet-dev
  librecast-dev
  # The desktop window, its input and its GL ES context.
  libsdl2-dev
  # The core X fonts SDL's message box draws with on X (the notice a second
  # copy of the game shows); without them the box cannot open.
  xfonts-base
  # Korean and Japanese text.
  fonts-noto-cjk
  # Where a typed character begins and ends (grapheme clusters) in text fields.
  libicu-dev
  # The HTTP client, and the tests' own HTTP servers.
  libcurl4-openssl-dev
  libcpp-httplib-dev
  openssl
  # Sound: OpenAL Soft plays, libsndfile decodes and writes.
  libopenal-dev
  libsndfile1-dev
  # The game's data tables, save-file cipher and drawn content.
  rapidjson-dev
  libssl-dev
  libcairo2-dev
  # The ranking server's database, and its HTTP (Boost.Beast and Asio).
  libsqlite3-dev
  libboost-dev
  # Content generators of the data tables.
  python3
  # The scripted player: real X input through XTest, screenshots through Xlib.
  libx11-dev
  libxtst-dev
)

# Only for running: the play-through tests draw in a virtual X server.
EMBER_RUN_PACKAGES=(
  xvfb
  xauth
)

# Only for scripts/fuzz.sh: libFuzzer comes with clang's compiler runtime.
EMBER_FUZZ_PACKAGES=(
  clang
  libclang-rt-14-dev
)

EMBER_PACKAGES=("${EMBER_BUILD_PACKAGES[@]}" "${EMBER_LIBRARY_PACKAGES[@]}" "${EMBER_RUN_PACKAGES[@]}")
