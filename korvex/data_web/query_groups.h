#pragma once
// The search parameters of a query text written as groups "(name=value)", one after another.

#include <string_view>
#include <vector>

#include "korvex/data_web/oauth_signature.h"

namespace korvex {

/// One "(name=value)" group; views into the text it was found in.
struct QueryGroup {
    std::u16string_view name;
    std::u16string_view value;
};

/// Every match of \(([^=]+)=([^=]+)\) from left to right; text outside them is ignored. Neither
/// part holds "=", and a value may hold ")" (the expression backtracks to the last ")" before the
/// next "="). Works on code units, so unpaired surrogates are matched like any other unit.
std::vector<QueryGroup> find_query_groups(std::u16string_view text);

/// The groups with names and values taken as UTF-8 and percent-encoded. Throws
/// std::invalid_argument naming a name that occurs twice.
OAuthParams build_query_map(std::u16string_view text);

}  // namespace korvex
