#pragma once
// The table of every text a person sees, in Thai and English.

#include <vector>

namespace kestrova {

enum class Fallback { English, Thai };

struct CatalogueRow {
    const char* key;
    const char* en;
    const char* th;
    Fallback fallback; // what a language the catalogue does not know shows
};

const std::vector<CatalogueRow>& catalogue_rows();

} // namespace kestrova
