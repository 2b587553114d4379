#pragma once
// Wiping key material: the bytes are overwritten (OPENSSL_cleanse, which the optimiser keeps)
// before the storage is released or reused.

#include <string>
#include <vector>

#include "korvex/host/core/text.h"

namespace korvex {

/// Wipes every unit the text's buffer holds (its whole capacity) and leaves it empty but not none.
void wipe_to_empty(Text& text);
/// Wipes the text's buffer and leaves it none.
void wipe(Text& text);
void wipe(std::string& bytes);
void wipe(std::vector<unsigned char>& bytes);
/// Wipes and releases every entry, leaving an empty list.
void wipe(std::vector<Text>& texts);

}  // namespace korvex
