#!/usr/bin/env bash
# Checks a Debian package of Tavrel: its control fields, the list of its files, and that the programs
# unpacked into a scratch root run there. Usage: check_package.sh PACKAGE.deb
# Installs what it needs (dpkg-deb, file, desktop-file-validate: the package stage of scripts/packages.txt).
set -euo pipefail
"$(dirname "$0")/../../scripts/install-deps.sh" package
deb=$1
fail() {
  echo "check_package.sh: $*" >&2
  exit 1
}

echo "== control fields"
dpkg-deb --info "$deb"
[[ $(dpkg-deb --field "$deb" Package) == tavrel ]] || fail "the package is not named tavrel"
[[ $(basename "$deb") == "tavrel_$(dpkg-deb --field "$deb" Version)_$(dpkg-deb --field "$deb" Architecture).deb" ]] ||
  fail "the file name is not tavrel_VERSION_ARCH.deb"
depends=$(dpkg-deb --field "$deb" Depends)
# What the programs link, as dpkg-shlibdeps found it, and ICU, which is loaded at run time.
for lib in libc6 libstdc++6 libxcb1 libgtk-3-0 libicu; do
  grep -q "\b$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

echo "== contents"
listing=$(dpkg-deb --contents "$deb")
echo "$listing"
files=$(awk '{ print $6 }' <<<"$listing" | sed 's|^\./|/|')
for path in /usr/bin/tavrel /usr/bin/tavrel-eval /usr/bin/tavrel-dialog \
  /usr/share/man/man1/tavrel.1 /usr/share/man/man1/tavrel-eval.1 /usr/share/man/man1/tavrel-dialog.1 \
  /usr/share/doc/tavrel/examples/battery.krv /usr/share/doc/tavrel/examples/charging.krv \
  /usr/share/doc/tavrel/examples/low-battery.krv /usr/share/applications/tavrel.desktop \
  /usr/share/tavrel/autostart/tavrel.desktop \
  /usr/share/vim/vimfiles/syntax/korvo.vim /usr/share/vim/vimfiles/ftdetect/korvo.vim \
  /usr/share/vim/vimfiles/ftplugin/korvo.vim /usr/share/gtksourceview-4/language-specs/korvo.lang \
  /usr/share/gtksourceview-5/language-specs/korvo.lang /usr/share/tavrel/editors/vscode/package.json \
  /usr/share/tavrel/editors/vscode/language-configuration.json \
  /usr/share/tavrel/editors/vscode/syntaxes/korvo.tmLanguage.json /usr/share/tavrel/editors/notepad++/korvo.udl.xml; do
  grep -qx "$path" <<<"$files" || fail "$path is missing"
done
# Nothing outside /usr (no entry active for every user, such as /etc/xdg/autostart), and no test program.
if grep -v '^/usr\(/\|$\)' <<<"$files" | grep -qv '^/$'; then
  fail "files outside /usr: $(grep -v '^/usr\(/\|$\)' <<<"$files" | grep -v '^/$' | tr '\n' ' ')"
fi
[[ $(grep -c '^/usr/bin/.' <<<"$files") == 3 ]] || fail "/usr/bin holds more than the three programs"

echo "== unpacked into a scratch root"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for program in tavrel tavrel-eval tavrel-dialog; do
  file "$root/usr/bin/$program" | grep -q "ELF.*, stripped" || fail "$program is no stripped program"
done
version=$(dpkg-deb --field "$deb" Version)
out=$(LANG=C "$root/usr/bin/tavrel-eval" --version)
[[ $out == "tavrel-eval $version" ]] || fail "tavrel-eval --version printed '$out'"
out=$(LANG=C "$root/usr/bin/tavrel" --version)
[[ $out == "tavrel $version" ]] || fail "tavrel --version printed '$out'"
out=$("$root/usr/bin/tavrel-eval" --set SLifePer=42 --set FGACLine=0 --set SLifeTime=5400 \
  "$root/usr/share/doc/tavrel/examples/battery.krv")
[[ $out == "  - 42% 1:30" ]] || fail "the installed example printed '$out'"
for entry in usr/share/applications/tavrel.desktop usr/share/tavrel/autostart/tavrel.desktop; do
  grep -qx 'Exec=tavrel' "$root/$entry" || fail "$entry does not start tavrel"
  grep -qx 'TryExec=tavrel' "$root/$entry" || fail "$entry has no TryExec"
done
grep -qx 'NoDisplay=true' "$root/usr/share/applications/tavrel.desktop" && fail "the menu entry is hidden"
desktop-file-validate "$root/usr/share/applications/tavrel.desktop" "$root/usr/share/tavrel/autostart/tavrel.desktop" ||
  fail "a desktop entry is not valid"
echo "package check passed: $deb"
