#!/usr/bin/env bash
# No vector instruction reaches a caller that has not checked the processor. VEX-encoded code
# (AVX, AVX2, FMA) lies only in the objects of kernels/avx2/ and kernels/avx512/; EVEX-encoded
# code (AVX-512: any instruction with the EVEX prefix, a zmm or mask register, or one of the
# registers 16 to 31), only in those of kernels/avx512/, so that an AVX-512 instruction in an
# AVX2 function cannot reach a processor that has AVX2 alone. In those objects only functions
# local to their file and the entry points of their folder's namespace (diffraction::field::avx2::
# or ::avx512::) hold such code, so no inline function the linker might pick for another caller
# carries it. Usage: avx2_confined.sh source-folder library...
set -u
source=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
avx2_objects=" " avx512_objects=" "
for file in "$source"/kernels/avx2/*.cpp; do avx2_objects+="$(basename "$file").o "; done
for file in "$source"/kernels/avx512/*.cpp; do avx512_objects+="$(basename "$file").o "; done
failures=0
checked=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# vector_functions OBJECT: "vex FUNCTION" or "evex FUNCTION" (mangled) for each function whose
# code holds a VEX-encoded, or an EVEX-encoded, instruction
vector_functions() {
  objdump -d --insn-width=16 "$1" | awk -v vmx='^(verr|verw|vmcall|vmlaunch|vmresume|vmxon|vmxoff|vmread|vmwrite|vmptrld|vmptrst|vmclear|vmfunc|vmrun|vmload|vmsave|vmmcall)$' '
    /^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); next }
    /^ +[0-9a-f]+:\t/ {
      n = split($0, field, "\t"); if (n < 3) next
      split(field[3], word, " "); op = word[1]
      # Legacy prefixes may stand before it; in 64-bit code the byte 62 after them is EVEX.
      bytes = field[2]; sub(/^((26|2e|36|3e|64|65|66|67|f0|f2|f3) )*/, "", bytes)
      if (bytes ~ /^62 / || field[3] ~ /%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])/) evex[name] = 1
      else if (op ~ /^v/ && op !~ vmx || field[3] ~ /%ymm/) vex[name] = 1
    }
    END { for (f in evex) print "evex", f; for (f in vex) if (!(f in evex)) print "vex", f }'
}

for library in "$@"; do
  dir=$work/$(basename "$library")
  mkdir -p "$dir"
  library=$(realpath "$library") && (cd "$dir" && ar x "$library") || exit 2
  for object in "$dir"/*.o; do
    [ -f "$object" ] || continue
    member=$(basename "$object")
    checked=$((checked + 1))
    if [[ $avx512_objects == *" $member "* ]]; then
      folder=avx512
    elif [[ $avx2_objects == *" $member "* ]]; then
      folder=avx2
    else
      folder=""
    fi
    while read -r kind function; do
      [ -n "$function" ] || continue
      name=$(c++filt "$function")
      if [ -z "$folder" ]; then
        fail "$member: $name holds $kind code outside kernels/avx2/ and kernels/avx512/"
        continue
      fi
      if [ "$kind" = evex ] && [ "$folder" != avx512 ]; then
        fail "$member: $name holds AVX-512 (EVEX) code outside kernels/avx512/"
        continue
      fi
      binding=$(nm --defined-only "$object" | awk -v f="$function" '$3 == f { print $2 }')
      case $binding in
        t | r | d | b) ;;  # local to the file
        T) [[ $name == "diffraction::field::$folder::"* && $name != *"(anonymous namespace)"* ]] ||
             fail "$member: $name is global and holds $kind code, but is no entry point of diffraction::field::$folder" ;;
        *) fail "$member: $name ($binding) holds $kind code, and the linker may keep this copy for any caller" ;;
      esac
    done < <(vector_functions "$object")
  done
done
[ "$checked" -gt 0 ] || { echo "FAIL no objects found in $*"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$checked objects: AVX code only in kernels/avx2/ and kernels/avx512/, AVX-512 code only in kernels/avx512/, behind their entry points"
