#!/bin/sh
# What a keep-size conversion of one big photo costs as JPEG, PNG, TIFF and GIF: the drop
# benchmark onto the keep-size target, whole process, beside `vips copy` and ImageMagick's
# `convert` writing the same kind of file. Medians of RUNS (5) runs by hyperfine, in ms.
#
#   keep-size-writers.sh BUILD PHOTO.jpg [OTHER-BUILD]
#
# OTHER-BUILD (another build of uzhimchik-bench, say of an older commit) adds a column.
# FORMATS ("jpg png tif gif") picks the rows; CORES=0,1 runs everything under
# `taskset -c 0,1`; PEERS=no times ours only;
# SLOW_RUNS (1) is the number of runs of `convert` to GIF, which takes minutes at 48 MP.
# Needs hyperfine, jq, libvips-tools and imagemagick.
set -eu
build=$(cd "$1" && pwd)
photo=$(realpath "$2")
other=${3:+$(cd "$3" && pwd)}
runs=${RUNS:-5}
slow_runs=${SLOW_RUNS:-1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
export QT_QPA_PLATFORM=offscreen
pin=${CORES:+taskset -c $CORES}
# The binary itself, not a wrapper that may stand in front of it.
convert=$(command -v convert-im6.q16 || command -v convert)

# median RUNS COMMAND: the median wall time of the command, in ms.
median() {
    hyperfine -N --style none --warmup 0 --runs "$1" --export-json "$scratch/run.json" \
        "$2" >/dev/null 2>"$scratch/run.err" || { cat "$scratch/run.err" >&2; echo "-"; return; }
    jq '.results[0].median * 1000 | round' "$scratch/run.json"
}

ours() {
    median "$runs" "$pin $1/bench/uzhimchik-bench --repeat 1 --target 1 --format $2 $photo"
}

printf 'picture\t%s\ncores\t%s\n' "$photo" "${CORES:-all $(nproc)}"
printf 'format\tours'
[ -n "$other" ] && printf '\tother build'
[ "${PEERS:-yes}" = yes ] && printf '\tvips copy\tconvert'
printf '\n'
for format in ${FORMATS:-jpg png tif gif}; do
    case $format in
        jpg) vips_out=out.jpg convert_args="-quality 75 out.jpg" ;;
        png) vips_out=out.png convert_args="out.png" ;;
        tif) vips_out="out.tif[compression=lzw,predictor=horizontal]"
             convert_args="-compress lzw out.tif" ;;
        gif) vips_out=out.gif convert_args="out.gif" ;;
    esac
    line="$format\t$(ours "$build" $format)"
    [ -n "$other" ] && line="$line\t$(ours "$other" $format)"
    if [ "${PEERS:-yes}" = yes ]; then
        line="$line\t$(median "$runs" "$pin vips copy $photo $scratch/$vips_out")"
        convert_runs=$runs
        [ $format = gif ] && convert_runs=$slow_runs
        if [ "$convert_runs" -eq 0 ]; then line="$line\t-"; printf "$line\n"; continue; fi
        line="$line\t$(cd "$scratch" && median "$convert_runs" "$pin $convert $photo $convert_args")"
    fi
    printf "$line\n"
    rm -f "$scratch"/out.*
done
