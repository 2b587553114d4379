// The scene-loading benchmark's peers: read a JSON file whole and parse it into a document with one
// parser alone, and nothing else. `simdjson` (the loader's parser) or `nlohmann` (its located error
// pass). Exit status 0 when the file parses.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>
#include <simdjson.h>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "simdjson") != 0 && std::strcmp(argv[1], "nlohmann") != 0)) {
        std::fprintf(stderr, "usage: %s simdjson|nlohmann FILE.json\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "simdjson") == 0) {
        simdjson::dom::parser parser;
        simdjson::padded_string text;
        if (simdjson::padded_string::load(argv[2]).get(text)) return 1;
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc)) {
            std::fprintf(stderr, "%s: not JSON\n", argv[2]);
            return 1;
        }
        std::printf("%zu top-level members\n", simdjson::dom::object(doc).size());
        return 0;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        std::fprintf(stderr, "%s: not JSON\n", argv[2]);
        return 1;
    }
    std::printf("%zu top-level members\n", doc.size());
    return 0;
}
