# Sourced by the build scripts: sets `launcher` to the CMake options that compile through ccache
# when it is installed. Paths under the checkout are hashed relative to it and the build folder is
# not hashed, so any clone of the same sources (a worktree, CI's fresh clone) hits the same cache.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CCACHE_BASEDIR=$(pwd -P)
  export CCACHE_BASEDIR
  export CCACHE_NOHASHDIR=1
fi
