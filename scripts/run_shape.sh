# run_shape.sh: sourced by the shell scripts that loop over the run's shape, with kv_root set to
# the checkout. Reads the one file that defines the shape, $kv_root/src/data/run_shape.h, and sets
#   KV_DIFFICULTY_COUNT, KV_STAGES_PER_RUN, KV_STAGE_FILE_PREFIX
#   KV_DIFFICULTIES, KV_RUN_STAGES   the numbers 0 .. count - 1, space-separated
# A missing or unreadable definition stops the script with a message naming the file.
kv_shape_file=${kv_root:?run_shape.sh: kv_root is not set}/src/data/run_shape.h
kv_shape_value() {
    sed -n "s/^#define $1 \"\{0,1\}\([^\"]*\)\"\{0,1\}\$/\1/p" "$kv_shape_file" | head -n 1
}
KV_DIFFICULTY_COUNT=$(kv_shape_value KV_DIFFICULTY_COUNT)
KV_STAGES_PER_RUN=$(kv_shape_value KV_STAGES_PER_RUN)
KV_STAGE_FILE_PREFIX=$(kv_shape_value KV_STAGE_FILE_PREFIX)
if [ -z "$KV_DIFFICULTY_COUNT" ] || [ -z "$KV_STAGES_PER_RUN" ] || [ -z "$KV_STAGE_FILE_PREFIX" ]; then
    echo "$kv_shape_file:1: the run's shape cannot be read" >&2
    exit 2
fi
KV_DIFFICULTIES=$(seq -s ' ' 0 $((KV_DIFFICULTY_COUNT - 1)))
KV_RUN_STAGES=$(seq -s ' ' 0 $((KV_STAGES_PER_RUN - 1)))
