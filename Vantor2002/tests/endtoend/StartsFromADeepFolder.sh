#!/usr/bin/env bash
# The start-up check (StartsUnderXvfb.sh) once more as from a checkout that lies deep, in folders whose
# names hold blanks and accented letters: what the check reads (its scripts, Support/, the program's
# data files and the project it opens) is copied into such a folder of over 150 characters, made under
# the temporary folder and removed afterwards, and the check runs from there with its temporary folder
# inside that copy, so the program's installation, its home folder (over 200 characters), the project
# and the check's pictures all lie there. The pictures and the program's output are copied to the
# output folder at the end.
#   StartsFromADeepFolder.sh <program> <source root> <output folder> <project file under the source root> [box]
set -euo pipefail

program=$(realpath "$1")
root=$(realpath "$2")
out=$(realpath -m "$3")
project=$(realpath --relative-to="$root" "$4")
box_expected=${5:-}

base=$(mktemp -d "${TMPDIR:-/tmp}/ortivex-XXXXXX")
trap 'rm -rf "$base"' EXIT
checkout="$base/Documenti condivisi dello studio tecnico/Rilievi e disegni 2026/facciata nord città vecchia"
checkout+="/progetto di prova/Ortivex sorgenti più recenti"
for file in Support Vantor2002/data Vantor2002/tests/endtoend/StartsUnderXvfb.sh \
            Vantor2002/tests/endtoend/SystemLibraries.lsan "$project"; do
  mkdir -p "$(dirname "$checkout/$file")"
  cp -r "$root/$file" "$checkout/$file"
done
folder=$checkout/build/test/Vantor2002/tests
mkdir -p "$folder/tmp"
code=0
TMPDIR=$folder/tmp "$checkout/Vantor2002/tests/endtoend/StartsUnderXvfb.sh" "$program" "$checkout" \
  "$folder/starts-under-xvfb" "$checkout/$project" ${box_expected:+"$box_expected"} || code=$?
rm -rf "$out"
[[ -d $folder/starts-under-xvfb ]] && cp -r "$folder/starts-under-xvfb" "$out" && echo "pictures and program output: $out"
exit "$code"
