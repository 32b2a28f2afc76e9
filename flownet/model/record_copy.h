// Copies of the fixed-size blocks a solution moves hundreds of thousands of times.
#pragma once
#include <cstddef>

struct BRANCH;

// A description block (BranchDescriptionTexts) from `from` to `to`: every load and store of a
// branch moves one.
constexpr size_t kDescriptionBlockBytes = 1000;
void copy_description_block(void* to, const void* from);
// Whether two description blocks hold the same bytes.
bool same_description_block(const void* a, const void* b);
// Whether two records hold the same values and texts; their links are not compared.
bool same_branch_values(const BRANCH& a, const BRANCH& b);
// Whole records written from another on this thread (assignments, copies made, kept records
// unpacked into list records): lets the bench show how many a solution makes.
long long record_copies();
void note_record_copy();
