#!/usr/bin/env bash
# No AVX instruction reaches a caller that has not checked the processor: the objects of every
# folder but kernels/avx2/ hold none, and in those of kernels/avx2/ only functions local to
# their file and the entry points named …Avx2 do, so no inline function the linker might pick
# for a portable caller carries one. Usage: avx2_confined.sh source-folder library...
set -u
source=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
avx2_objects=" "
for file in "$source"/kernels/avx2/*.cpp; do avx2_objects+="$(basename "$file").o "; done
failures=0
checked=0

# vex_functions OBJECT: the (mangled) functions whose code holds a VEX-encoded instruction
vex_functions() {
  objdump -d --no-show-raw-insn "$1" | awk -v vmx='^(verr|verw|vmcall|vmlaunch|vmresume|vmxon|vmxoff|vmread|vmwrite|vmptrld|vmptrst|vmclear|vmfunc|vmrun|vmload|vmsave|vmmcall)$' '
    /^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); next }
    /^ +[0-9a-f]+:\t/ {
      split($0, field, "\t"); split(field[2], word, " "); op = word[1]
      if (op ~ /^v/ && op !~ vmx || field[2] ~ /%ymm/) vex[name] = 1
    }
    END { for (f in vex) print f }'
}

for library in "$@"; do
  dir=$work/$(basename "$library")
  mkdir -p "$dir"
  library=$(realpath "$library") && (cd "$dir" && ar x "$library") || exit 2
  for object in "$dir"/*.o; do
    [ -f "$object" ] || continue
    member=$(basename "$object")
    checked=$((checked + 1))
    while IFS= read -r function; do
      [ -n "$function" ] || continue
      if [[ $avx2_objects != *" $member "* ]]; then
        echo "FAIL $member: $(c++filt "$function") holds AVX code outside kernels/avx2/"
        failures=$((failures + 1))
        continue
      fi
      binding=$(nm --defined-only "$object" | awk -v f="$function" '$3 == f { print $2 }')
      case $binding in
        t | r | d | b) ;;  # local to the file
        T) [[ $(c++filt "$function") == *Avx2\(* ]] || {
             echo "FAIL $member: $(c++filt "$function") is global and holds AVX code, but is no …Avx2 entry point"
             failures=$((failures + 1))
           } ;;
        *) echo "FAIL $member: $(c++filt "$function") ($binding) holds AVX code, and the linker may keep this copy for any caller"
           failures=$((failures + 1)) ;;
      esac
    done < <(vex_functions "$object")
  done
done
[ "$checked" -gt 0 ] || { echo "FAIL no objects found in $*"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$checked objects: AVX code only in kernels/avx2/, behind its …Avx2 entry points"
