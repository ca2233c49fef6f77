# The build tree a script of scripts/ works in, sourced by those scripts
# from the repository root.
#
# pelvora_tree <preset>...: sets preset to PELVORA_PRESET when that is set,
# else to the first of the given presets whose tree (build/<preset>) is
# configured, else to the first given; configures that tree when it is not
# yet, and sets tree to its folder. jobs is the number of jobs of the builds
# (PELVORA_JOBS, by default all cores).
pelvora_tree() {
  preset=${PELVORA_PRESET:-}
  if [ -z "$preset" ]; then
    for preset in "$@" "$1"; do
      [ -f "build/$preset/CMakeCache.txt" ] && break
    done
  fi
  tree=build/$preset
  [ -f "$tree/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  jobs=${PELVORA_JOBS:-$(nproc)}
}
