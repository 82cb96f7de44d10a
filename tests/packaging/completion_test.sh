#!/usr/bin/env bash
# Drives the bash completion as bash would and checks what it offers; and that
# it knows every option `stdcheck --help` names.
# Usage: completion_test.sh COMPLETION_FILE STDCHECK
set -uo pipefail
completion=$1
stdcheck=$2
source "$completion" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lists"
touch "$work/numbers.csv" "$work/numbers two.txt" "$work/other.xlsx"
cd "$work" || exit 1

failures=0
# What the completion offers for a command line that ends at the cursor (a
# trailing space starts a new, empty word), sorted, one line.
offered() {
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _stdcheck
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd ' '
}

# name | command line | expected, sorted
cases=(
    "commands first|stdcheck |batch history query schedule"
    "command by prefix|stdcheck b|batch"
    "options by prefix|stdcheck --fo|--format"
    "options sharing a prefix|stdcheck --f|--fail-on --format"
    "fail-on values|stdcheck batch x.txt --fail-on |changed changed,outdated outdated"
    "report takes a path|stdcheck batch x.txt --report num|numbers two.txt numbers.csv"
    "option list has the coming options|stdcheck --no|--no-store --notify"
    "format values|stdcheck batch x.txt --format |csv json tsv xlsx"
    "format value by prefix|stdcheck batch x.txt --format j|json"
    "output takes a path|stdcheck batch x.txt --output num|numbers two.txt numbers.csv"
    "store takes a path|stdcheck --store li|lists"
    "host value is typed by hand|stdcheck --host |"
    "batch list file|stdcheck batch o|other.xlsx"
    "schedule list file|stdcheck schedule --every 7d o|other.xlsx"
    "every values|stdcheck schedule x --every 3|30d 365d 3h"
    "batch file after an option with a value|stdcheck --host h batch o|other.xlsx"
    "option value is not taken for the command|stdcheck --speed 4 |batch history query schedule"
    "flag does not swallow the command|stdcheck --literal batch o|other.xlsx"
    "query number is typed by hand|stdcheck query |"
    "nothing after the argument|stdcheck batch x.txt |"
    "standard input counts as the file|stdcheck batch - |"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name line expected <<<"$row"
    got=$(offered "$line")
    if [[ $got != "$expected" ]]; then
        echo "FAIL $name: '$line' offered '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
done

# Every option the help names is completed.
help=$("$stdcheck" --help) || { echo "FAIL: $stdcheck --help"; exit 1; }
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    if [[ -z ${_stdcheck_options[$option]+known} ]]; then
        echo "FAIL the completion does not know $option, which --help names"
        failures=$((failures + 1))
    fi
done

[[ $failures -eq 0 ]] && echo "all completion cases pass"
exit $((failures > 0))
