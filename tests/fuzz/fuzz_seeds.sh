# Sourced by fuzz_smoke.sh and scripts/fuzz.sh: the target names, each
# target's seed directories (the committed seeds, then the game's own sources
# and built data of that kind) and its largest input in bytes.

fuzz_target_names() {
    echo stage_binary stage_text image save tune imgconv sfx_recipe tmx demo settings \
        stage_binary_load stage_text_load save_load image_load sfx_recipe_load
}

# fuzz_input_kind NAME: the kind of file a target reads; a fast *_load target
# reads the same files as the playing target of its kind.
fuzz_input_kind() {
    echo "${1%_load}"
}

# fuzz_seed_dirs SOURCE_DIR SEEDS_DIR NAME: one directory a line (SEEDS_DIR
# is where fuzz_data_seeds put the built data).
fuzz_seed_dirs() {
    kind=$(fuzz_input_kind "$3")
    echo "$1/tests/fuzz/seeds/$kind"
    case $kind in
    tune) echo "$1/assets/tunes" ;;
    sfx_recipe) echo "$1/assets/sounds" ;;
    tmx) echo "$1/assets/stages" ;;
    esac
    echo "$2/$kind"
}

# fuzz_data_seeds DATA_DIR SEEDS_DIR: copies the built stage and image files
# into per-kind seed directories under SEEDS_DIR.
fuzz_data_seeds() {
    seeds=$2
    mkdir -p "$seeds/stage_binary" "$seeds/image"
    for f in "$1"/stg_*; do [ -f "$f" ] && cp "$f" "$seeds/stage_binary/"; done
    for f in "$1"/img_*; do [ -f "$f" ] && cp "$f" "$seeds/image/"; done
    return 0
}

fuzz_max_len() {
    case $(fuzz_input_kind "$1") in
    stage_binary) echo 20000 ;;
    stage_text) echo 65536 ;;
    image) echo 300000 ;;
    save) echo 512 ;;
    settings) echo 20000 ;;
    *) echo 65536 ;;
    esac
}
