#include "core/display/customer_view.h"

#include <map>

namespace kestrova {

int changed_line(const std::vector<CustomerLine>& before, const std::vector<CustomerLine>& after)
{
    // A cart holds one line per product: lines are matched by their product.
    std::map<std::int64_t, const CustomerLine*> old;
    for (const CustomerLine& line : before)
        old[line.product_id] = &line;
    int changed = -1;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto found = old.find(after[i].product_id);
        if (found == old.end() || !(*found->second == after[i]))
            changed = int(i);
    }
    return changed;
}

} // namespace kestrova
