#include "korvex/host/actions/get_preference.h"

namespace korvex {

namespace {

/// Writes the stored value, or the default when there is none; true when a value was stored.
template <class T, class U>
bool deliver(Param<T>& result, const Param<T>& fallback, const std::optional<U>& stored) {
    if (stored) result.set(static_cast<T>(*stored));
    else if (!fallback.is_none()) result.set(fallback.value());
    // Reports the lookup, not the write: a default of 5 written to the result still returns false
    // and leads to missingEvent.
    return stored.has_value();
}

}  // namespace

void GetPreference::describe(Fields& f) {
    describe_key_and_store(f);
    f.add("textResult", textResult, {.help = "text variable to read into (give exactly one result)"});
    f.add("intResult", intResult, {.help = "int variable to read into"});
    f.add("floatResult", floatResult, {.help = "float variable to read into"});
    f.add("textDefault", textDefault, {.help = "written to textResult when there is no text value; none: unchanged"});
    f.add("intDefault", intDefault, {.help = "written to intResult when there is no int value; none: unchanged"});
    f.add("floatDefault", floatDefault, {.help = "written to floatResult when there is no float value; none: unchanged"});
    f.add("foundEvent", foundEvent, {.help = "sent when a value was read"});
    f.add("missingEvent", missingEvent, {.help = "sent when the key is missing, holds another kind or fails its check"});
}

void GetPreference::on_enter() {
    read();
    finish();
}

void GetPreference::read() {
    // Counts the bound results; text and int together give 2 and are refused, as is 0. A refusal
    // sends neither event.
    const int given = int{!textResult.is_none()} + int{!intResult.is_none()} + int{!floatResult.is_none()};
    if (given != 1) {
        log_error("give exactly one of textResult, intResult and floatResult");
        return;
    }
    const auto k = key_text();
    // key_text() has already logged the error; no default is written and no event is sent.
    if (!k) return;
    const PreferenceStore& s = chosen_store();
    bool found;
    // With exactly one result bound, the order of these tests does not matter, and the last branch
    // can only be the float.
    if (!textResult.is_none()) found = deliver(textResult, textDefault, s.get_text(*k));
    else if (!intResult.is_none()) found = deliver(intResult, intDefault, s.get_int(*k));
    else found = deliver(floatResult, floatDefault, s.get_float(*k));
    send_event(found ? foundEvent : missingEvent);
}

}  // namespace korvex
