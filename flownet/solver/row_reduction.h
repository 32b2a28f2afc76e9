// The loop rows of one Matrix-method correction brought down to the network's smallest loops. A
// loop row couples the paths of its loop, and the rows a pass makes (each entry's route less the
// route it grew from) run round large loops on a grid: a row of a 31 by 31 grid held some sixty
// paths and the factors filled to a million values. The difference of two loops that share
// paths is a loop round the paths they do not share, so a row less a row that holds the same
// values at more than half of that row's couplings holds fewer: repeated, a grid's rows come
// down to its cells' four paths. Adding or taking one row from another leaves the system's
// solution as it is, whatever the order.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

using ReducibleRow = std::vector<std::pair<int32_t, double>>;

struct RowReduction {
    long operations = 0;      // rows added to or taken from others
    long couplings_before = 0, couplings_after = 0;   // of the rows that took part
};

// Rows 0 to n - 1 of `rows` (each in column order) with their right-hand sides `b`: every row
// not marked in `apart` (a junction's continuity row: its values are +-1, shared with no loop)
// and holding finite values is added to or taken from the others while that leaves it fewer
// couplings. A value cancels only where the two rows hold the same value exactly, as two routes
// do along the paths they share. A system whose loop rows nearly all hold a few couplings (a ring
// main's) is left as it is.
RowReduction reduce_loop_rows(std::vector<ReducibleRow>& rows, std::vector<double>& b, const std::vector<char>& apart,
                              int n);
