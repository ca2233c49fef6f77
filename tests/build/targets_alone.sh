#!/usr/bin/env bash
# Every target of a freshly configured tree builds on its own the first time,
# with Unix Makefiles. That generator knows the rule of a generated file only
# in the folder of the targets that use it, so a file made for one target and
# used by another is there in time only when the user depends on the target
# that makes it; otherwise the first build stops with "No rule to make
# target".
#
# `make <target>` builds the targets it depends on first, each in a make of
# its own that reads that target's build.make alone, then the target in the
# same way. Such a make stops when a file it needs has no rule in that
# build.make and is not there: not in the fresh tree, and not made by the
# makes before it, those of the targets depended on. So the check reads, as
# make reads it (make's printed rule base, `make -p`), each target's
# build.make: which files its make makes (those with a recipe, on the way
# from its steps, depend and build, through their prerequisites) and which it
# needs without a rule there. A target builds alone when every file that it
# or a target it depends on needs is in the fresh tree or made by one of the
# targets that one depends on. That is the question a build of each target
# in its own fresh tree answers, asked of make once a target instead of a
# walk through every make of every target.
#
# usage: targets_alone.sh SOURCE_DIR WORK_DIR CXX_COMPILER WITH_SDL
set -euo pipefail
source_dir=$1 work=$2 cxx=$3 sdl=$4

source "$(dirname "$0")/fresh_tree.sh"
# The benchmarks are configured too: some embed the game's resources.
fresh_tree "$source_dir" "$work" "$cxx" "$sdl" -DPELVORA_BUILD_BENCHMARKS=ON
cd "$tree"

# The project's own targets: the names `make help` lists without a path or a
# suffix, less make's and CMake's own (read from its rule, whose every line
# would be a process of its own).
mapfile -t targets < <(sed -n 's/^\t@echo "\.\.\. \([A-Za-z_][A-Za-z0-9_-]*\)"$/\1/p' Makefile |
  grep -vx -e all -e clean -e depend -e edit_cache -e install -e rebuild_cache -e test -e list_install_components)
[ "${#targets[@]}" -gt 10 ] || { echo "FAIL: make lists only ${#targets[@]} targets"; exit 1; }

# Each target's folder of rules (<dir>/CMakeFiles/<name>.dir) and the targets
# it depends on, from the rules that build the targets in order.
declare -A folder name_of depends
while read -r from to; do
  from=${from%/all:} to=${to%/all}
  depends[$from]+=" $to"
done < <(grep -E '^[^ #]+\.dir/all: [^ ]+\.dir/all$' CMakeFiles/Makefile2)
for target in "${targets[@]}"; do
  dir=$(grep -m 1 -oE "^([^ ]*/)?CMakeFiles/$target\.dir/all:" CMakeFiles/Makefile2 || true)
  [ -n "$dir" ] || { echo "FAIL: no rules for $target in CMakeFiles/Makefile2"; exit 1; }
  dir=${dir%/all:}
  folder[$target]=$dir
  name_of[$dir]=$target
done

# What each target's make makes ("made DIR FILE") and needs without a rule
# ("needs DIR FILE"), from the rule base make prints for its build.make
# (without make's built-in rules, which none of these files is made by).
# "steps DIR" says that both steps of the target were found.
for target in "${targets[@]}"; do
  dir=${folder[$target]}
  echo "=== $dir"
  make -rpq -f "$dir/build.make" "$dir/depend" 2>/dev/null || true
done >"$work/rules.txt"
awk '
  function visit(file,   n, i, parts) {
    if (file in seen) return
    seen[file] = 1
    if (!(file in rule)) {
      print "needs", dir, file
      return
    }
    if ((file in recipe) && !(file in phony)) print "made", dir, file
    n = split(prerequisites[file], parts, " ")
    for (i = 1; i <= n; i++)
      if (parts[i] != "|") visit(parts[i])
  }
  function finish() {
    if (dir == "") return
    if (!((dir "/depend") in rule) || !((dir "/build") in rule)) return
    print "steps", dir
    visit(dir "/depend")
    visit(dir "/build")
  }
  /^=== / { finish(); dir = $2; delete rule; delete recipe; delete phony; delete prerequisites; delete seen
            files = 0; next }
  /^# Files$/ { files = 1; next }
  /^# files hash-table stats/ { files = 0; next }
  !files { next }
  /^# Not a target:$/ { skip = 1; next }
  /^[^#\t][^:]*::? ?/ && current == "" {
    target = $0
    sub(/::?( .*)?$/, "", target)
    if (skip) { skip = 0; current = "-"; next }
    current = target
    rule[target] = 1
    rest = $0
    sub(/^[^:]*::? ?/, "", rest)
    prerequisites[target] = prerequisites[target] " " rest
    next
  }
  /^#  Phony target/ && current != "" && current != "-" { phony[current] = 1; next }
  /^#  recipe to execute/ && current != "" && current != "-" { recipe[current] = 1; next }
  /^$/ { current = ""; next }
  END { finish() }
' "$work/rules.txt" >"$work/files.txt"

declare -A made steps
needs=()
while read -r kind dir file; do
  case $kind in
    made) made["$dir $file"]=1 ;;
    needs) needs+=("$dir $file") ;;
    steps) steps[$dir]=1 ;;
  esac
done <"$work/files.txt"
for target in "${targets[@]}"; do
  [ -n "${steps[${folder[$target]}]:-}" ] || { echo "FAIL: make printed no depend and build steps of $target"; exit 1; }
done

# closure DIR: the folders of the targets DIR depends on, directly or not.
declare -A closure
closure_of() {
  local dir=$1 todo=() seen=() next
  declare -A in
  todo=(${depends[$dir]:-})
  while [ "${#todo[@]}" -gt 0 ]; do
    next=${todo[0]}
    todo=("${todo[@]:1}")
    [ -z "${in[$next]:-}" ] || continue
    in[$next]=1
    seen+=("$next")
    todo+=(${depends[$next]:-})
  done
  closure[$dir]="${seen[*]}"
}

# Each file a target's make needs is in the fresh tree, or made by a target
# it depends on.
declare -A missing
satisfied=0
for entry in "${needs[@]}"; do
  dir=${entry%% *} file=${entry#* }
  [ -e "$file" ] && continue
  [ -n "${closure[$dir]+set}" ] || closure_of "$dir"
  found=
  for other in ${closure[$dir]}; do
    if [ -n "${made["$other $file"]:-}" ]; then
      found=$other
      break
    fi
  done
  if [ -n "$found" ]; then
    satisfied=$((satisfied + 1))
  else
    missing[$dir]+="    No rule to make target '$file' (needed by ${name_of[$dir]:-$dir}): no target it depends on makes it"$'\n'
  fi
done
# A check that found nothing made elsewhere has not read the rules.
[ "$satisfied" -gt 100 ] || { echo "FAIL: only $satisfied files made by other targets were found; the rules were not read"; exit 1; }

failed=0
for target in "${targets[@]}"; do
  dir=${folder[$target]}
  [ -n "${closure[$dir]+set}" ] || closure_of "$dir"
  report=""
  for other in $dir ${closure[$dir]}; do
    report+=${missing[$other]:-}
  done
  if [ -n "$report" ]; then
    echo "FAIL: $target does not build alone in a fresh tree:"
    printf '%s' "$report"
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "PASS: ${#targets[@]} targets, $satisfied files each made by a target the one that needs it depends on"
rm -rf "$work"
