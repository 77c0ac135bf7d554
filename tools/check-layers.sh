#!/usr/bin/env bash
# Fails when a quoted #include of a C++ file points up or sideways in the layers below, when
# a file includes a layer its folder is barred from, or when a C++ file sits outside every
# layer folder.
#
# Usage: tools/check-layers.sh [repository-root]   (default: the repository holding this script)
# Exit status: 0 when every include follows the layers, 1 when one does not, 2 on bad usage.
set -euo pipefail

# Each layer folder and the layers it may include besides itself. What an allowed layer may
# include is allowed too. A file belongs to the longest folder that holds it, so
# model/processes/ is a layer of its own below model/.
readonly layer_table="
base                   :
linalg                 : base
ad                     : linalg
framework/core         : ad
framework/estimation   : linalg base
framework/uncertainty  : framework/core
framework/driver       : framework/estimation framework/uncertainty framework/core
model/processes        : ad
model                  : framework/core model/processes
app                    : model framework/driver
tools/simulate         : model
tools/report           : model framework/uncertainty framework/estimation
tools/study            : tools/report tools/simulate
tools                  : model framework/uncertainty framework/estimation tools/report tools/simulate tools/study
"
# Folders whose files may not include a layer, whatever the table lets them, and why. A tool
# builds the model from its inputs and evaluates it itself; the phase loop and the stages
# are shoal's, composed in app/.
readonly barred_table="
tools                  : framework/driver
"
# Folders that may include anything and that no layer may include.
readonly unchecked_folders="tests bench"
readonly cxx_file_pattern='.*\.(cpp|cc|cxx|h|hh|hpp|hxx|inl|ipp|tpp)$'

if [[ $# -gt 1 ]]; then
  echo "usage: $0 [repository-root]" >&2
  exit 2
fi
root="${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
if ! cd "$root" 2>/dev/null; then
  echo "check-layers: cannot enter the repository root '$root'" >&2
  exit 2
fi

declare -A direct
layers=()
while IFS=: read -r layer allowed; do
  layer="${layer// /}"
  [[ -z "$layer" ]] && continue
  read -ra allowed_layers <<<"$allowed"
  layers+=("$layer")
  direct[$layer]="${allowed_layers[*]}"
done <<<"$layer_table"

for layer in "${layers[@]}"; do
  for allowed in ${direct[$layer]}; do
    if [[ -z "${direct[$allowed]+known}" ]]; then
      echo "check-layers: the table lets $layer include '$allowed', which is not a layer" >&2
      exit 2
    fi
  done
done

declare -A barred
while IFS=: read -r folder layer; do
  folder="${folder// /}"
  layer="${layer// /}"
  [[ -z "$folder" ]] && continue
  if [[ -z "${direct[$layer]+known}" ]]; then
    echo "check-layers: the barred table names '$layer', which is not a layer" >&2
    exit 2
  fi
  barred[$folder]+=" $layer"
done <<<"$barred_table"

# The layer the file's folder is barred from that the include names, or empty.
barred_layer() {
  local folder layer
  result=""
  for folder in "${!barred[@]}"; do
    [[ "$1" == "$folder"/* ]] || continue
    for layer in ${barred[$folder]}; do
      if [[ "$2" == "$layer" ]]; then
        result="$folder $layer"
        return
      fi
    done
  done
}

# Every layer each layer may include, found by walking the table from it; kept as
# " a b c " so that a membership test is a pattern match.
declare -A reachable
for layer in "${layers[@]}"; do
  found=" "
  pending="${direct[$layer]}"
  while [[ -n "${pending// /}" ]]; do
    read -r next pending <<<"$pending"
    [[ "$found" == *" $next "* ]] && continue
    found+="$next "
    pending+=" ${direct[$next]}"
  done
  reachable[$layer]="$found"
done

# Longest first, so that the first folder that holds a path is its layer.
mapfile -t layers_longest_first < <(printf '%s\n' "${layers[@]}" | awk '{ print length, $0 }' |
  sort -rn | cut -d' ' -f2-)

# The helpers below answer in $result rather than on standard output: a subshell per include
# would make the check slow.

# The layer of a repository path, "unchecked" for tests/ and bench/, or empty.
layer_of() {
  local folder
  result=""
  for folder in $unchecked_folders; do
    if [[ "$1" == "$folder"/* ]]; then
      result=unchecked
      return
    fi
  done
  for folder in "${layers_longest_first[@]}"; do
    if [[ "$1" == "$folder"/* ]]; then
      result="$folder"
      return
    fi
  done
}

# The path with its "." and ".." steps taken, or empty when it leaves the repository.
normalize() {
  local step kept=() IFS=/
  result=""
  for step in $1; do
    case "$step" in
      "" | .) ;;
      ..)
        [[ ${#kept[@]} -eq 0 ]] && return
        unset 'kept[-1]'
        ;;
      *) kept+=("$step") ;;
    esac
  done
  result="${kept[*]}"
}

# The repository path an include names: the file beside the including one when there is
# one, else the path from the root when that exists or starts with one of the repository's
# folders. Empty for a library's header.
resolve_include() {
  local from_folder="$1" include="$2"
  normalize "$from_folder/$include"
  [[ -n "$result" && -f "$result" ]] && return
  result=""
  if [[ -f "$include" || ("$include" == */* && -d "${include%%/*}") ]]; then
    normalize "$include"
  fi
}

problems=0
report() {
  echo "$1" >&2
  problems=$((problems + 1))
}

# Hidden folders and CMake build trees, which hold generated C++ files, are not sources.
mapfile -d '' files < <(find . -mindepth 1 \( -name '.*' -o -path ./tests -o -path ./bench -o \
  -type d -exec test -e '{}/CMakeCache.txt' ';' \) -prune -o -type f -regextype posix-extended \
  -regex "$cxx_file_pattern" -print0 | sort -z)

checked_files=()
for file in "${files[@]}"; do
  file="${file#./}"
  layer_of "$file"
  if [[ -z "$result" ]]; then
    report "$file: outside every layer folder"
  else
    checked_files+=("$file")
  fi
done

includes=0
if [[ ${#checked_files[@]} -gt 0 ]]; then
  while IFS= read -r match; do
    file="${match%%:*}"
    rest="${match#*:}"
    line="${rest%%:*}"
    include="${rest#*\"}"
    include="${include%%\"*}"
    folder="."
    [[ "$file" == */* ]] && folder="${file%/*}"
    resolve_include "$folder" "$include"
    target="$result"
    [[ -z "$target" ]] && continue
    includes=$((includes + 1))
    layer_of "$file"
    from="$result"
    layer_of "$target"
    to="$result"
    where="$file:$line: #include \"$include\""
    barred_layer "$file" "$to"
    if [[ -n "$result" ]]; then
      report "$where: nothing in ${result%% *}/ may include ${result#* }"
    elif [[ -z "$to" ]]; then
      report "$where: names a file outside every layer folder"
    elif [[ "$to" == unchecked ]]; then
      report "$where: $from may not include ${target%%/*}/"
    elif [[ "$to" != "$from" && "${reachable[$from]}" != *" $to "* ]]; then
      report "$where: $from may not include $to (it may include:${reachable[$from]% })"
    fi
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- "${checked_files[@]}" ||
    true)
fi

if [[ $problems -gt 0 ]]; then
  echo "check-layers: $problems problem(s) against the layers" >&2
  exit 1
fi
echo "check-layers: $includes includes in ${#checked_files[@]} files follow the layers"
