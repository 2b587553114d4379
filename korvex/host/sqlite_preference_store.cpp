/*
 * Both open functions throw std::logic_error whatever arguments they are given, so a caller gets
 * an exception here, not a null store.
 */
#include <stdexcept>

#include "korvex/host/preference_store.h"

namespace korvex {

std::unique_ptr<PreferenceStore> open_preference_store(const std::string&) {
    throw std::logic_error("the preference store is not available in this build");
}

std::unique_ptr<ChecksummedPreferenceStore> open_checksummed_preference_store(const std::string&, Log&) {
    throw std::logic_error("the checksummed preference store is not available in this build");
}

}  // namespace korvex
