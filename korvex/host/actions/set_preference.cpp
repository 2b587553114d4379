#include "korvex/host/actions/set_preference.h"

namespace korvex {

void SetPreference::describe(Fields& f) {
    describe_key_and_store(f);
    f.add("textValue", textValue, {.help = "text to store (give exactly one value)"});
    f.add("intValue", intValue, {.help = "int to store"});
    f.add("floatValue", floatValue, {.help = "float to store"});
}

void SetPreference::on_enter() {
    write();
    finish();
}

void SetPreference::write() {
    // Counts the fields that are not none: text and int together give 2, no field gives 0, and
    // both are refused before the store is touched.
    const int given = int{!textValue.is_none()} + int{!intValue.is_none()} + int{!floatValue.is_none()};
    if (given != 1) {
        log_error("give exactly one of textValue, intValue and floatValue");
        return;
    }
    const auto k = key_text();
    if (!k) return;
    PreferenceStore& s = chosen_store();
    if (!textValue.is_none()) s.set_text(*k, textValue.value());
    else if (!intValue.is_none()) s.set_int(*k, intValue.value());
    else s.set_float(*k, floatValue.value());
}

}  // namespace korvex
