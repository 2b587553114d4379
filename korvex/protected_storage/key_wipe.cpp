#include "korvex/protected_storage/key_wipe.h"

#include <openssl/crypto.h>

#include "korvex/host/core/crypto_library.h"

namespace korvex {

namespace {
template <class Container>
void cleanse(Container& c) {
    if (c.capacity() == 0) return;
    // The whole capacity: a shorter value assigned earlier leaves older bytes beyond size().
    const std::size_t size = c.size();
    // Growing to the capacity does not reallocate, so data() stays on the same buffer and the
    // spare units become legal to write.
    c.resize(c.capacity());
    OPENSSL_cleanse(c.data(), c.size() * sizeof(c[0]));
    c.resize(size);
    c.clear();
}
}  // namespace

void wipe_to_empty(Text& text) { cleanse(text.units()); }

void wipe(Text& text) {
    if (text.is_none()) return;
    std::u16string& units = text.units();
    cleanse(units);
    units.shrink_to_fit();
    text.set_none();
}

void wipe(std::string& bytes) {
    cleanse(bytes);
    bytes.shrink_to_fit();
}

void wipe(std::vector<unsigned char>& bytes) {
    cleanse(bytes);
    bytes.shrink_to_fit();
}

void wipe(std::vector<Text>& texts) {
    for (Text& t : texts) wipe(t);
    texts.clear();
    texts.shrink_to_fit();
}

}  // namespace korvex
