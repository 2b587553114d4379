#include "option_choices.h"

#include <map>
#include <set>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace {

// Options live as long as the application, which outlives every reader of these tables.
std::map<const CLI::Option*, std::vector<std::string>>& choice_table() {
    static std::map<const CLI::Option*, std::vector<std::string>> table;
    return table;
}

std::set<const CLI::Option*>& scene_paths() {
    static std::set<const CLI::Option*> paths;
    return paths;
}

}  // namespace

CLI::Option* choices(CLI::Option* option, std::vector<std::string> words) {
    std::string listed;
    for (const std::string& w : words) listed += (listed.empty() ? "" : ", ") + w;
    option->check(CLI::Validator(
        [words, listed](std::string& value) -> std::string {
            for (const std::string& w : words)
                if (value == w) return {};
            const std::vector<std::string_view> known(words.begin(), words.end());
            return quote_outside(value) + " is not one of " + listed + did_you_mean(value, known);
        },
        "", "one of"));
    choice_table()[option] = std::move(words);
    return option;
}

const std::vector<std::string>* choices_of(const CLI::Option* option) {
    const auto it = choice_table().find(option);
    return it == choice_table().end() ? nullptr : &it->second;
}

CLI::Option* scene_path(CLI::Option* option) {
    scene_paths().insert(option);
    return option;
}

bool takes_value(const CLI::Option* option) { return option->get_type_size() > 0 && option->get_expected_max() > 0; }

bool is_scene_path(const CLI::Option* option) { return scene_paths().count(option) != 0; }

}  // namespace korvex::cli
