#pragma once

#include "bench.h"

namespace kestrova::bench {

// Fills a new store at context.db_path with context.size's products, sales (with their
// lines and ledger rows) and expenses, and sets first_day and last_day.
void build_store(Context& context);

} // namespace kestrova::bench
