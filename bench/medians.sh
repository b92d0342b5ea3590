# Sourced by the bench scripts that time a program against a bare Qt window.

# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{v[NR]=$1} END {m=int((NR+1)/2); if (NR%2) print v[m]; else printf "%.1f\n", (v[m]+v[m+1])/2}'; }

# Reads "a1 a2 ...|b1 b2 ..." (the bare window's times, then the program's) and prints the median
# of each side: "A B".
medians_of_sides() {
  awk -F'|' '{print $1; print $2}' |
    while read -r line; do tr ' ' '\n' <<<"$line" | grep . | median; done | paste -sd' '
}

# The program's time over the bare window's, to two places.
ratio() { awk -v p="$2" -v b="$1" 'BEGIN {printf "%.2f", p / b}'; }
