#pragma once

#include "bench.h"

namespace kestrova::bench {

// Fills the new store `store` with context.size's products, sales (with their lines and
// ledger rows), refunds of some of those sales (with theirs) and expenses, and sets
// first_day and last_day.
void build_store(Store& store, Context& context);

} // namespace kestrova::bench
