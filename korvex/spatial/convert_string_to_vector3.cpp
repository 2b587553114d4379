#include "korvex/spatial/convert_string_to_vector3.h"

namespace korvex {

void ConvertStringToVector3::describe(Fields& f) {
    f.add("source", source, {.required = true, .help = "the text that holds the vector"});
    f.add("format", format,
          {.help = "the shape of the text: a regular expression in which [x], [y] and [z] stand for the numbers"});
    f.add("storeResult", storeResult, {.required = true, .help = "receives the vector; (0, 0, 0) when nothing matches"});
    f.add("everyFrame", everyFrame, {.help = "parse again every frame and never finish"});
}

void ConvertStringToVector3::on_enter() {
    reported_.clear();
    DoParsing();
    if (!everyFrame) finish();
}

void ConvertStringToVector3::on_update() { DoParsing(); }

void ConvertStringToVector3::DoParsing() {
    const Text& current = format.value();
    // Compiling is repeated only when the format text changes, so parsing every frame reuses the
    // same compiled format.
    if (!compiled_ || compiled_for_ != current) {
        compiled_.emplace(current.view());
        compiled_for_ = current;
    }
    Vector3Format::Result result = compiled_->parse(source.value().view());
    storeResult.set(result.value);
    // The same message is logged once in a row; on_enter clears reported_, so a new run can report
    // it again.
    if (!result.error.empty() && result.error != reported_) {
        log_error(result.error);
        reported_ = std::move(result.error);
    }
}

}  // namespace korvex
