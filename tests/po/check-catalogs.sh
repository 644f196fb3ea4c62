#!/bin/sh
# The catalogs: each compiles with msgfmt --check and translates every text;
# a template made afresh from the sources holds nothing a catalog lacks;
# the texts the program shows (user-texts.txt) are in it, so none escapes
# translation; and no window code shows a bare literal where a translated
# text belongs.
# usage: check-catalogs.sh SOURCE_DIR -- XGETTEXT_COMMAND... SOURCES...
SOURCE=$1
shift 2
WORK=$(mktemp -d /tmp/qv-po-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
(cd "$SOURCE" && "$@" -o "$WORK/fresh.pot") || fail "xgettext"
for lang in $(cat "$SOURCE/po/LINGUAS"); do
    po=$SOURCE/po/$lang.po
    msgfmt --check --statistics -o "$WORK/$lang.mo" "$po" 2> "$WORK/$lang.stats" || fail "msgfmt --check $lang.po"
    cat "$WORK/$lang.stats"
    grep -q "untranslated\|fuzzy" "$WORK/$lang.stats" && fail "$lang.po leaves texts untranslated or fuzzy"
    msgcmp "$po" "$WORK/fresh.pot" > "$WORK/$lang.cmp" 2>&1 || {
        cat "$WORK/$lang.cmp"
        fail "$lang.po lacks texts of the sources (make qv_pot, then translate them)"
    }
done
# The template's texts, one per line, escapes as written in the sources.
msgcat --no-wrap "$WORK/fresh.pot" | sed -n 's/^msgid "\(.*\)"$/\1/p' > "$WORK/texts"
while IFS= read -r text; do
    grep -qxF -- "$text" "$WORK/texts" || fail "\"$text\" is shown but not in the catalog"
done < "$SOURCE/tests/po/user-texts.txt"
# A literal handed straight to what shows it: labels, menus, messages.
grep -nE '(Append|SetLabel|SetTitle|SetStatusText|ShowNotice|wxMessageBox|SetToolTip|AddTool|ShowInformation)\([^)]*"[A-Za-z][a-z]+ ' \
    "$SOURCE"/app/*.cpp "$SOURCE"/wizard/*.cpp "$SOURCE"/Library/Controls/*.cpp |
    grep -v '_("\|wxTRANSLATE("\|wxGetTranslation(' > "$WORK/bare"
if [ -s "$WORK/bare" ]; then
    cat "$WORK/bare"
    fail "texts shown without translation"
fi
[ "$failures" -eq 0 ] && echo "catalogs: all good"
exit "$failures"
