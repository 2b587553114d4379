#pragma once
// Shared libraries that are loaded when first needed instead of when the program starts, so that
// a program that never uses a service does not pay for loading its library and what that library
// brings along. Used by curl_library.h and crypto_library.h.

#include <stdexcept>
#include <string>

namespace korvex {

/// A library loaded by its ABI name (e.g. "libcurl.so.4") from the usual search path; kept loaded
/// for the life of the process. A process that has it loaded already gets that same copy.
class OnDemandLibrary {
public:
    /// Loads `name`; `needed_by` names the user in messages ("the web service"). Throws
    /// std::runtime_error "the web service needs libcurl.so.4, which cannot be loaded: ...".
    OnDemandLibrary(std::string name, std::string needed_by);

    /// The address of `symbol`; throws std::runtime_error naming it when the library lacks it.
    void* symbol(const char* symbol) const;

    /// The error for a library that is there but unusable, e.g. "is version 7.74.0, older than ...".
    std::runtime_error unusable(const std::string& why) const;

    /// Fills `slot`, a function pointer, from `symbol`.
    template <class F>
    void resolve(F& slot, const char* symbol_name) const {
        slot = reinterpret_cast<F>(symbol(symbol_name));
    }

private:
    std::string name_;
    std::string needed_by_;
    void* handle_ = nullptr;
};

}  // namespace korvex
