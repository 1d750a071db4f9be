#!/usr/bin/env bash
# The completion file, loaded by an interactive bash as bash-completion loads
# it, completes the options, the values of --formato and the names of
# pictures: usage completion_test.sh FILE
set -euo pipefail
file=$1
loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || { echo "completion_test: bash-completion is not installed, skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/somme.svg" "$work/somme.png" "$work/note.txt"

# The words bash would complete for the line, one a line.
complete_line() {
  HOME=$work bash --norc -i -c "
    source $loader; source '$file'
    cd '$work'
    COMP_LINE='$1'; COMP_POINT=\${#COMP_LINE}
    read -r -a COMP_WORDS <<< \"\$COMP_LINE\"
    [[ \$COMP_LINE == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
    _newton newton \"\${COMP_WORDS[COMP_CWORD]}\" \"\${COMP_WORDS[COMP_CWORD-1]}\"
    printf '%s\n' \"\${COMPREPLY[@]}\"" 2>/dev/null | sort
}

fail() { echo "completion_test: $*" >&2; exit 1; }
[ "$(complete_line 'newton --fo')" = "--formato=" ] || fail "newton --fo: $(complete_line 'newton --fo')"
[ "$(complete_line 'newton --conf')" = "--confronto" ] || fail "newton --conf"
[ "$(complete_line 'newton --formato c' | tr '\n' ' ')" = "csv " ] || fail "newton --formato c"
[ "$(complete_line "newton --formato=j")" = "json" ] || fail "newton --formato=j"
[ "$(complete_line 'newton -g ' | tr '\n' ' ')" = "somme.png somme.svg " ] || fail "newton -g: $(complete_line 'newton -g ')"
