#pragma once
// Writes a line at a chosen level (info, warning or error) into the action log.

#include "korvex/host/runtime/action.h"

namespace korvex {

class WriteLog final : public Action {
public:
    static constexpr std::string_view kClassName = "WriteLog";

    enum class Level { info, warning, error };
    /// Members "info", "warning", "error".
    static const EnumType& level_type();

    TextParam text{Text::empty_text()};
    Level level = Level::info;

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
