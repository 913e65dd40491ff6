#!/usr/bin/env bash
# Starts the real program as a user would, in a folder holding only one damaged RAD635.DAT, and
# checks that it ends with status 1 and a message naming the problem, quickly and without a crash.
# Usage: hostile_data_files.sh path/to/diffraction installed-data-folder installed-bin-folder
# (the folders of the configured install prefix: the program searches the data folder last, and
# the data folder as seen from the bin folder just before)
set -u
program=$(realpath "$1")
installed=$2/RAD635.DAT
bindir=$3
work=$(cd "$(mktemp -d)" && pwd -P)  # as the program sees it, links resolved
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
# A copy of the program in a folder without a table of its own, so that it finds none beside it.
mkdir "$work/bin"
cp "$program" "$work/bin/diffraction"
export QT_QPA_PLATFORM=offscreen
failures=0

records() {  # records N [LINE]: N lines of LINE (default "1 2 3")
  local line=${2:-1 2 3}
  yes "$line" | head -n "$1"
}

# check NAME EXPECTED-TEXT [SETUP]: runs the program in $work/case, after SETUP run there; the
# program runs as "${as_user[@]}" says.
as_user=()
check() {
  local name=$1 expected=$2 setup=${3:-} status
  (cd "$work/case" && eval "$setup" &&
    "${as_user[@]}" timeout 20 "$work/bin/diffraction" >"$work/out" 2>"$work/err")
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qF -- "$expected" "$work/err"; then
    echo "FAIL $name: status $status, expected 1 and \"$expected\" in:"
    sed 's/^/    /' "$work/err" | head -5
    failures=$((failures + 1))
  else
    echo "ok   $name: $(grep -m 1 '^дифракция: ' "$work/err")"
  fi
  chmod -R u+rwx "$work/case"
  rm -rf "$work/case"
}

new_case() { mkdir -p "$work/case"; }

if [ -e "$installed" ]; then
  echo "skip missing file: an installed table at $installed would be found"
else
  new_case; check "missing file" "файл данных RAD635.DAT не найден; искали в папках: "
fi
new_case; : >"$work/case/RAD635.DAT"
check "empty file" "RAD635.DAT, запись 1 из 635, поле 1: нет числа, файл кончился"
new_case; records 634 >"$work/case/RAD635.DAT"
check "634 records" "запись 635 из 635, поле 1: нет числа, файл кончился"
new_case; { records 299; echo "1 zwei 3"; records 335; } >"$work/case/RAD635.DAT"
check "a non-number in the middle" "RAD635.DAT, запись 300 из 635, поле 2 «zwei»: не целое число"
new_case; { echo "32768 0 0"; records 634; } >"$work/case/RAD635.DAT"
check "32768" "поле 1 «32768»: число вне диапазона -32768..32767"
new_case; { echo "0 0 -32769"; records 634; } >"$work/case/RAD635.DAT"
check "-32769" "поле 3 «-32769»: число вне диапазона -32768..32767"
new_case; { echo "1 2.5 3"; records 634; } >"$work/case/RAD635.DAT"
check "a fractional number" "поле 2 «2.5»: не целое число"
new_case; { echo '"1" 2 3'; records 634; } >"$work/case/RAD635.DAT"
check "a quoted field" 'поле 1 «"1"»: не целое число'
new_case; head -c 4096 /dev/urandom | tr '\n\r\t ,' 'xxxxx' | sed 's/^/\x01/' >"$work/case/RAD635.DAT"
check "a binary file" "поле 1 «\x01"
new_case; head -c 100000000 /dev/zero | tr '\0' ' ' >"$work/case/RAD635.DAT"
check "a 100 MB line of blanks" "запись 1 из 635, поле 1: нет числа, файл кончился"
new_case; head -c 100000000 /dev/zero | tr '\0' '7' >"$work/case/RAD635.DAT"
check "a 100 MB number" "«777777777777…»: число вне диапазона -32768..32767"

# Only a regular file is read: what else can stand under the name is named, at once.
new_case; mkdir "$work/case/RAD635.DAT"
check "a folder named RAD635.DAT" "RAD635.DAT — папка, а не обычный файл"
# Opening a named pipe that nobody writes to would wait for a writer for ever.
new_case; mkfifo "$work/case/RAD635.DAT"
check "a named pipe" "RAD635.DAT — именованный канал, а не обычный файл"
new_case
perl -MSocket -e 'socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die "$!\n";
                 bind($s, pack_sockaddr_un($ARGV[0])) or die "$!\n"' "$work/case/RAD635.DAT"
check "a socket" "RAD635.DAT — сокет, а не обычный файл"
new_case; ln -s /dev/zero "$work/case/RAD635.DAT"
check "a link to a device" \
  "RAD635.DAT (символическая ссылка на /dev/zero) — символьное устройство, а не обычный файл"
new_case; ln -s gone.dat "$work/case/RAD635.DAT"
check "a dangling link" "RAD635.DAT — символическая ссылка на gone.dat, а такого файла нет"

# What cannot be read because of its permissions. Root passes permissions by (the capabilities
# CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so as root the program runs without those two: then
# permissions bind it as they bind anyone, and the rows show the same as for a user.
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --bounding-set=-dac_override,-dac_read_search
           --inh-caps=-dac_override,-dac_read_search --)
  new_case; : >"$work/case/probe"; chmod 000 "$work/case/probe"
  if ! "${as_user[@]}" true || "${as_user[@]}" test -r "$work/case/probe"; then
    echo "FAIL root cannot give up passing permissions by here (setpriv), so nothing is unreadable"
    failures=$((failures + 1))
  fi
  rm -rf "$work/case"
fi
new_case; records 635 >"$work/case/RAD635.DAT"; chmod 000 "$work/case/RAD635.DAT"
check "an unreadable file" "нет доступа к файлу $work/case/RAD635.DAT: нет права на чтение"
# The current directory itself cannot be searched: whether it holds a table is unknown.
new_case
check "a folder that cannot be searched" "нет доступа к папке $work/case: её нельзя просмотреть" \
  "chmod 000 ."
# The program's own data folder, found from its bin folder as installed (../share/diffraction
# by default), lies inside a folder that cannot be searched: that folder is named.
own_data=$(realpath -m "$work/bin/$(realpath -m --relative-to="$bindir" "$2")")
locked=$(dirname "$own_data")
if [[ $locked == "$work"/* ]]; then
  new_case; mkdir -p "$own_data"; chmod 000 "$locked"
  check "a data folder inside one that cannot be searched" "нет доступа к папке $locked: "
  chmod -R u+rwx "$locked"; rm -rf "$locked"
else
  echo "skip a data folder inside one that cannot be searched: $own_data is outside $work"
fi
as_user=()

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all hostile data files handled"
