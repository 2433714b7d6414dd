// A program of another project that links the core library while asking for an older
// C++ standard: the library's own requirement must carry over to it, or this fails to build.

#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/shop_settings.h"
#include "core/store/store.h"

#include <cstdio>

int main()
{
    kestrova::Cart cart;
    std::printf("%s\n", qPrintable(kestrova::format_2f(cart.subtotal() + 1234.5)));
    return 0;
}
