// The ring walk by which the stage's pools (actors, effects, shots) give out
// slots: each pool keeps a cursor on the slot it last gave out, and a spawn
// takes the first free slot from there on.
#pragma once

// The slot a spawn takes in `pool` (`slots` records whose `kind` is negative
// when free): `cursor` itself if free, else the first free slot after it,
// wrapping round. With every slot live the walk comes back to `cursor`; the
// caller decides what a full pool means.
template <typename Slot>
int walk_to_free_slot(const Slot* pool, int slots, int cursor) {
    for (int n = 0; n < slots && pool[cursor].kind >= 0; ++n) cursor = (cursor + 1) % slots;
    return cursor;
}
