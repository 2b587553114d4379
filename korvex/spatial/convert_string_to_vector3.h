#pragma once
// Reads a vector out of free-form text with a format in which "[x]", "[y]" and "[z]" stand for the
// numbers (see vector3_format.h), once on entry or every frame. A text that does not match gives
// (0, 0, 0). A format that is not a valid expression, or a match that reaches a limit, also gives
// (0, 0, 0) and one error line per entry of the state (again only when the message changes).

#include <optional>
#include <string>

#include "korvex/host/runtime/action.h"
#include "korvex/spatial/vector3_format.h"

namespace korvex {

class ConvertStringToVector3 final : public Action {
public:
    static constexpr std::string_view kClassName = "ConvertStringToVector3";
    /// The reset value of `format`.
    static constexpr std::u16string_view kDefaultFormat = u"Vector3\\([x],[y],[z]\\)";

    /// The text that holds the vector; none reads as empty text.
    TextParam source;
    /// The expected shape of the text; none reads as empty text (which matches anything).
    TextParam format{Text(kDefaultFormat)};
    VectorParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    /// One parse: builds (or reuses) the expression of the current format, matches the source and
    /// writes (x, y, z).
    void DoParsing();

private:
    /// The compiled expression of the last format parsed, reused while the format text is the
    /// same; the results are those of compiling it anew.
    std::optional<Vector3Format> compiled_;
    Text compiled_for_;
    /// The last error line of this entry, so that an unchanged error is not logged every frame.
    std::string reported_;
};

}  // namespace korvex
