#!/usr/bin/env bash
# What the installed product may export, checked against what it does: every
# function and object that an installed library defines is used by the
# product itself (the libraries, the game, the tools), or is API that only
# other programs use, listed in exported.txt and declared in an installed
# header. Test control is neither: a function whose only caller is test code
# fails, whatever its name, and so does a listed name that no installed
# header declares. Names of test control (its namespaces, fault arming, the
# layer's resets, observer setters, live counters) fail wherever they show:
# in the libraries and programs, in the installed headers and in the list.
#
# "Used by the product" is read from the product's objects: a symbol that one
# of them needs from elsewhere (nm -u), or that its code or data refers to (a
# relocation). The optimised tree is built by GCC as position-independent
# code, where a call to a function that other code could replace stays a call
# to its symbol, even within one object; so a use is never inlined away.
#
# usage: exports.sh PREFIX TREE LIST
#   PREFIX  the installed product (lib/*.a, bin/*, include/pelvora, lib/cmake)
#   TREE    the build tree it was installed from: the objects of its own
#           targets are the product's code (test control's excepted)
#   LIST    exported.txt: one qualified name a line (no parameters); lines
#           starting with # are comments
set -euo pipefail
export LC_ALL=C
prefix=$1 tree=$2 list=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree's own tools, and its compiler's way with calls (see above).
cached() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
nm=$(cached CMAKE_NM) readelf=$(cached CMAKE_READELF)
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$tree"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
nm=${nm:-nm} readelf=${readelf:-readelf}
if [ "$compiler" != GNU ]; then
  echo "exports.sh: $tree is built by ${compiler:-an unknown compiler}; the uses are read from GCC's objects"
  exit 1
fi

shopt -s nullglob
# The archives: a linker script of a library's name (the SDL host's) is none.
libs=()
for a in "$prefix"/lib/*.a; do
  [ "$(head -c 7 "$a")" = '!<arch>' ] && libs+=("$a")
done
programs=()
for p in "$prefix"/bin/*; do [ -x "$p" ] && programs+=("$p"); done
headers=()
while IFS= read -r -d '' h; do headers+=("$h"); done < <(find "$prefix/include" -name '*.h' -print0)
objects=()
while IFS= read -r -d '' o; do objects+=("$o"); done < <(find "$tree/CMakeFiles" -maxdepth 1 -name '*.dir' \
  ! -name platform_testing.dir -print0 | xargs -0 -I{} find {} -name '*.o' -print0)
if [ ${#libs[@]} -eq 0 ] || [ ${#programs[@]} -eq 0 ] || [ ${#headers[@]} -eq 0 ] || [ ${#objects[@]} -lt 10 ]; then
  echo "exports.sh: too little found: ${#libs[@]} libraries, ${#programs[@]} programs, ${#headers[@]} headers," \
    "${#objects[@]} objects of $tree"
  exit 1
fi

# The name of a demangled symbol without its parameters and ABI tags:
# "Vek::string::string(char const*)" -> "Vek::string::string".
key='
function key(s,   i, c, depth, out) {
  gsub(/\[abi:[^]]*\]/, "", s)
  if (match(s, /(^|::)operator/)) {
    out = substr(s, 1, RSTART + RLENGTH - 1)
    s = substr(s, RSTART + RLENGTH)
    if (substr(s, 1, 2) == "()") return out "()"
    i = index(s, "(")
    return out (i ? substr(s, 1, i - 1) : s)
  }
  depth = 0
  for (i = 1; i <= length(s); ++i) {
    c = substr(s, i, 1)
    if (c == "<") ++depth
    else if (c == ">") --depth
    else if (c == "(" && depth == 0) return substr(s, 1, i - 1)
  }
  return s
}'
# Symbols that are not functions or objects of the code itself.
machinery='^(typeinfo |typeinfo name |vtable |VTT |construction vtable |guard variable |non-virtual thunk |virtual thunk |TLS init |TLS wrapper |reference temporary |transaction clone )'

# What the installed libraries define: functions (T), objects (D, B, R).
"$nm" -g --defined-only -C "${libs[@]}" 2>/dev/null |
  awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | grep -Ev "$machinery" | sort -u >"$work/defined"
# What the product's code uses: what its objects need from elsewhere, what
# their code and data refer to, and what the package makes its users' links
# take (--undefined=).
{
  "$nm" -u "${objects[@]}" "${libs[@]}" 2>/dev/null | awk '$1 == "U" { print $2 }'
  "$readelf" -rW "${objects[@]}" "${libs[@]}" 2>/dev/null | awk '
    /^Relocation section/ { s = $3; gsub(/\047/, "", s); keep = s ~ /^\.rela\.(text|data|rodata|init_array|fini_array|tdata)/ }
    keep && $1 ~ /^[0-9a-f]+$/ && NF >= 5 && $5 !~ /^\./ { print $5 }'
  cat "$prefix"/lib/cmake/Pelvora/*.cmake | grep -o -- '--undefined=[A-Za-z0-9_]*' | sed 's/^--undefined=//' || true
} | sort -u | c++filt | sort -u >"$work/used"
{ grep -Ev '^(#|$)' "$list" || true; } | sort -u >"$work/listed"

failures=""
fail() { failures+="$1"$'\n'; }

# Defined, used by nothing of the product, not listed: test control, or
# code nothing calls.
comm -23 "$work/defined" "$work/used" | awk "$key"' { print key($0) "\t" $0 }' | sort -t$'\t' -k1,1 >"$work/unused"
unlisted=$(join -t$'\t' -v1 "$work/unused" "$work/listed" | cut -f2)
if [ -n "$unlisted" ]; then
  fail "defined by the installed libraries, used by none of the product's code and not API of exported.txt"
  fail "(test control belongs in platform_testing or the tests; code nothing calls goes):"
  fail "$(sed 's/^/    /' <<<"$unlisted")"
fi

# Listed, but no longer defined.
awk "$key"' { print key($0) }' "$work/defined" | sort -u >"$work/defined_keys"
gone=$(comm -23 "$work/listed" "$work/defined_keys")
if [ -n "$gone" ]; then
  fail "in exported.txt, but no installed library defines it (take it out of the list):"
  fail "$(sed 's/^/    /' <<<"$gone")"
fi

# Listed, but declared in no installed header: API is what the installed
# headers declare. A name is declared by a header that holds its last word
# and the word before it (its class or namespace).
undeclared=$(awk '
  FNR == 1 { ++file }
  FILENAME != "-" {
    sub(/\/\/.*/, "")
    n = split($0, w, /[^A-Za-z0-9_]+/)
    for (i = 1; i <= n; ++i) if (w[i] != "") { has[file, w[i]] = 1; if (!((w[i], file) in in_file)) { in_file[w[i], file] = 1; files[w[i]] = files[w[i]] " " file } }
    next
  }
  {
    name = $0
    if (match(name, /(^|::)operator/)) name = substr(name, 1, RSTART + RLENGTH - 1)
    n = split(name, part, /::/)
    last = part[n]; sub(/^~/, "", last)
    outer = n > 1 ? part[n - 1] : ""; sub(/<.*/, "", outer)
    found = 0
    m = split(files[last], fs, " ")
    for (i = 1; i <= m && !found; ++i) if (outer == "" || has[fs[i], outer]) found = 1
    if (!found) print
  }' "${headers[@]}" - <"$work/listed")
if [ -n "$undeclared" ]; then
  fail "in exported.txt, but declared in no installed header:"
  fail "$(sed 's/^/    /' <<<"$undeclared")"
fi

# Names of test control, wherever they show.
names='(^|[^A-Za-z0-9_])(Test|Testing|[A-Za-z]+Test)::|namespace +([A-Za-z_]+::)*([A-Za-z]+Test|Test|Testing)( |\{|$)'
names+='|ForTests?([^A-Za-z]|$)|Faults::(Arm|Disarm|DisarmAll|Watch|Unwatch)([^A-Za-z]|$)'
names+='|(Platform|Internal)::([A-Za-z]+::)*Reset[A-Z]|Set[A-Za-z]*Observer([^A-Za-z]|$)|(^|::)Live[A-Z][A-Za-z]*(\(|$)'
names+='|VirtualClock'
shown=$(
  for b in "${libs[@]}" "${programs[@]}"; do
    "$nm" -g --defined-only -C "$b" 2>/dev/null | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
      grep -E "$names" | sort -u | sed "s|^|$(basename "$b"): |" || true
  done
  for h in "${headers[@]}"; do grep -HE "$names" "$h" | sed "s|^$prefix/include/||" || true; done
  grep -E "$names" "$work/listed" | sed 's/^/exported.txt: /' || true
)
if [ -n "$shown" ]; then
  fail "test control by its name in the installed product:"
  fail "$(sed 's/^/    /' <<<"$shown")"
fi

if [ -n "$failures" ]; then
  printf '%s' "$failures"
  exit 1
fi
echo "$(wc -l <"$work/defined") symbols defined by ${#libs[@]} libraries: $(comm -12 "$work/defined" "$work/used" | wc -l)" \
  "used by the product, the rest API of exported.txt ($(wc -l <"$work/listed") names); ${#headers[@]} headers"
