#pragma once
// The JSON side of scene files: parsing with located syntax errors (line and column), and the
// pieces of messages that name JSON values and paths. The loader's parts walk the parsed document;
// what knows about the parser and source positions stays here.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "korvex/host/core/diagnostic.h"

namespace korvex::scene_file {

using json = nlohmann::json;

/// The JSON pointer of `key` under `base`; a long key is shortened, so that paths stay small
/// however long the keys of a hostile file are.
std::string key_path(const std::string& base, std::string_view key);
std::string index_path(const std::string& base, std::size_t i);
/// What a value is, for "expected ..., got ...": "null", "an int", "an array of 3" and so on.
std::string got(const json& v);

/// Parses `text` into `doc`. On failure, one error labelled `label` with the line and column (from
/// 1, columns in characters) where parsing stopped, and false.
bool parse(std::string_view text, const std::string& label, json& doc, Diagnostics& errors);

}  // namespace korvex::scene_file
