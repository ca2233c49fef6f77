# What the build tests share: a fresh tree of the project configured with
# Unix Makefiles, whose touch mode (make -t) walks the real rules of a build
# and marks each output made instead of running its commands. Sourced.

# fresh_tree SOURCE_DIR WORK_DIR CXX_COMPILER WITH_SDL [CMAKE_ARGS...]: makes
# WORK_DIR anew and configures the tree WORK_DIR/tree (set as `tree`) in it;
# on failure prints the configure's output and ends the script.
fresh_tree() {
  local source_dir=$1 work=$2 cxx=$3 sdl=$4
  shift 4
  rm -rf "$work"
  mkdir -p "$work"
  tree="$work/tree"
  if ! cmake -S "$source_dir" -B "$tree" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" -DPELVORA_WITH_SDL="$sdl" \
      "$@" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    echo "FAIL: the fresh tree did not configure"
    exit 1
  fi
}
