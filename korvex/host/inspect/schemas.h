#pragma once
// JSON Schemas (draft 2020-12) of the runner's formats, so that editors complete and check them and
// CI can validate what it stores. The scene schema is generated from the registry: every action and
// component class with each parameter's kind and enumeration. `korvex schema scene|dump|trace`
// writes them; docs/schemas/ holds the published copies.

#include <string>

namespace korvex {

class Registry;

/// Scene files (docs/scene-format.md), for the classes of `registry`.
std::string scene_schema(const Registry& registry);
/// The dump of `korvex run --dump` (docs/dump.md).
std::string dump_schema();
/// One line of `korvex run --trace` (docs/trace.md).
std::string trace_schema();

}  // namespace korvex
