# Sourced by the build scripts. configure DIR ARGS...: cmake -B DIR ARGS, with Ninja where DIR
# is new and Ninja is there: it starts a target's objects before the libraries that the target
# links are done, which make does not. A folder configured before keeps its generator.
configure() {
    local dir="$1"
    shift
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        cmake -G Ninja -B "$dir" "$@"
    else
        cmake -B "$dir" "$@"
    fi
}
