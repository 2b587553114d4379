/*
 * Opens a shared library in the constructor and looks up its functions by name; unusable() words
 * the exception when either step fails.
 */
#include "korvex/host/core/on_demand_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace korvex {

OnDemandLibrary::OnDemandLibrary(std::string name, std::string needed_by)
    : name_(std::move(name)), needed_by_(std::move(needed_by)) {
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols out of later lookups.
    handle_ = ::dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        throw unusable(std::string("cannot be loaded: ") + (why ? why : "unknown error"));
    }
}

void* OnDemandLibrary::symbol(const char* symbol) const {
    void* p = ::dlsym(handle_, symbol);
    if (!p) throw unusable(std::string("lacks ") + symbol);
    return p;
}

std::runtime_error OnDemandLibrary::unusable(const std::string& why) const {
    return std::runtime_error(needed_by_ + " needs " + name_ + ", which " + why);
}

}  // namespace korvex
