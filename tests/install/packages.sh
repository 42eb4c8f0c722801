# Shared by the package tests (sourced): makes the Debian packages with CPack
# from a built build folder into a folder of the caller's, and names them.

skip() {
    echo "SKIPPED: $*"
    exit 77
}

# make_packages <build folder> <scratch folder>
# Sets game_deb and data_deb to the two packages made.
make_packages() {
    local build=$1 scratch=$2
    command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is missing (install dpkg-dev)"
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" \
        -D CPACK_OUTPUT_FILE_PREFIX="$scratch/packages" >"$scratch/cpack.log" 2>&1 || {
        cat "$scratch/cpack.log" >&2
        fail "cpack could not make the packages"
    }
    game_deb=$(find "$scratch/packages" -name "quillmere_*.deb")
    data_deb=$(find "$scratch/packages" -name "quillmere-data_*.deb")
    [[ -n $game_deb && -n $data_deb ]] ||
        fail "cpack did not make both quillmere and quillmere-data: $(ls "$scratch/packages")"
}
