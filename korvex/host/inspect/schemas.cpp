#include "korvex/host/inspect/schemas.h"

namespace korvex {

// The dump's and the trace's shapes are the host's own, not the registry's: a component's fields
// and a variable's value are any JSON value here (docs/dump.md, "Values").

std::string dump_schema() {
    return R"JSON({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://korvex.invalid/schemas/dump.schema.json",
  "title": "Korvex dump",
  "description": "The world after the last frame, as `korvex run --dump` writes it (docs/dump.md).",
  "type": "object",
  "required": ["frame", "time", "render_buffers", "platform", "machines", "objects", "materials", "meshes"],
  "additionalProperties": false,
  "properties": {
    "frame": {"type": "integer", "minimum": 0},
    "time": {"type": "number", "minimum": 0},
    "render_buffers": {
      "type": "object",
      "required": ["width_factor", "height_factor", "width", "height"],
      "additionalProperties": false,
      "properties": {
        "width_factor": {"type": "number", "minimum": 0.01, "maximum": 1},
        "height_factor": {"type": "number", "minimum": 0.01, "maximum": 1},
        "width": {"type": "integer", "minimum": 1},
        "height": {"type": "integer", "minimum": 1}
      }
    },
    "platform": {
      "type": "object",
      "required": ["name", "sleep_timeout"],
      "additionalProperties": false,
      "properties": {
        "name": {"enum": ["android", "desktop"]},
        "sleep_timeout": {"type": "integer", "minimum": -2}
      }
    },
    "clock": {
      "type": "object",
      "description": "present once the run read or pinned the clock (docs/device.md)",
      "required": ["now", "utc", "time_zone", "pinned", "pinned_now", "pinned_time_zone"],
      "additionalProperties": false,
      "properties": {
        "now": {"type": "string", "description": "the local wall time the clock reads when the dump is written"},
        "utc": {"type": "string"},
        "time_zone": {"type": ["string", "null"]},
        "pinned": {"type": "boolean"},
        "pinned_now": {"type": ["string", "null"]},
        "pinned_time_zone": {"type": ["string", "null"]}
      }
    },
    "locale": {
      "type": "object",
      "description": "present once the run read or pinned the device locale (docs/device.md)",
      "required": ["id", "calendar", "first_day", "week_rule", "minimal_days", "pinned_locale", "first_day_pinned", "week_rule_pinned"],
      "additionalProperties": false,
      "properties": {
        "id": {"type": "string"},
        "calendar": {"type": "string"},
        "first_day": {"enum": ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]},
        "week_rule": {"enum": ["FirstDay", "FirstFullWeek", "FirstFourDayWeek"]},
        "minimal_days": {"type": "integer", "minimum": 1, "maximum": 7},
        "pinned_locale": {"type": ["string", "null"]},
        "first_day_pinned": {"type": "boolean"},
        "week_rule_pinned": {"type": "boolean"}
      }
    },
    "memory": {
      "type": "object",
      "description": "present once the run read the memory statistics",
      "required": ["allocated_bytes", "measure"],
      "additionalProperties": false,
      "properties": {
        "allocated_bytes": {"type": "integer", "minimum": 0},
        "measure": {"type": "string"}
      }
    },
    "random": {
      "type": "object",
      "description": "present once the run made the scene's seeded random generator (a random action drew)",
      "required": ["seed", "draws"],
      "additionalProperties": false,
      "properties": {
        "seed": {"type": "integer", "minimum": 0},
        "draws": {"type": "integer", "minimum": 0}
      }
    },
    "machines": {"type": "array", "items": {"$ref": "#/$defs/machine"}},
    "objects": {"type": "array", "items": {"$ref": "#/$defs/object"}},
    "materials": {"type": "array", "items": {"$ref": "#/$defs/material"}},
    "meshes": {"type": "array", "items": {"$ref": "#/$defs/mesh"}}
  },
  "$defs": {
    "vector": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 3, "maxItems": 3},
    "quaternion": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 4, "maxItems": 4},
    "color": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 4, "maxItems": 4},
    "path": {"type": "string", "minLength": 1, "description": "names from the root down joined by '/', with [n] for a later sibling of the same name"},
    "machine": {
      "type": "object",
      "required": ["object", "path", "machine", "state", "variables"],
      "additionalProperties": false,
      "properties": {
        "object": {"type": "string"},
        "path": {"$ref": "#/$defs/path"},
        "machine": {"type": "string"},
        "state": {"type": ["string", "null"]},
        "variables": {"type": "object"},
        "actions": {
          "type": "array",
          "description": "the actions of every state that declare run state",
          "items": {
            "type": "object",
            "required": ["in_state", "index", "class", "state"],
            "additionalProperties": false,
            "properties": {
              "in_state": {"type": "string"},
              "index": {"type": "integer", "minimum": 0},
              "class": {"type": "string"},
              "state": {"type": "object"}
            }
          }
        },
        "raycast_hit": {
          "type": "object",
          "required": ["object", "path", "point", "normal", "distance"],
          "additionalProperties": false,
          "properties": {
            "object": {"type": ["string", "null"]},
            "path": {"type": ["string", "null"]},
            "point": {"$ref": "#/$defs/vector"},
            "normal": {"$ref": "#/$defs/vector"},
            "distance": {"type": ["number", "null"]}
          }
        },
        "contact": {
          "type": "object",
          "required": ["event", "object", "path", "point", "normal"],
          "additionalProperties": false,
          "properties": {
            "event": {"enum": ["COLLISION ENTER", "COLLISION EXIT", "TRIGGER ENTER", "TRIGGER EXIT"]},
            "object": {"type": ["string", "null"]},
            "path": {"type": ["string", "null"]},
            "point": {"$ref": "#/$defs/vector"},
            "normal": {"$ref": "#/$defs/vector"}
          }
        }
      }
    },
    "placement": {
      "type": "object",
      "required": ["position", "rotation", "quaternion", "scale"],
      "additionalProperties": false,
      "properties": {
        "position": {"$ref": "#/$defs/vector"},
        "rotation": {"$ref": "#/$defs/vector"},
        "quaternion": {"$ref": "#/$defs/quaternion"},
        "scale": {"$ref": "#/$defs/vector"}
      }
    },
    "component": {
      "type": "object",
      "required": ["class", "enabled", "fields"],
      "additionalProperties": false,
      "properties": {
        "class": {"type": "string", "minLength": 1},
        "machine": {"type": "string"},
        "enabled": {"type": "boolean"},
        "fields": {"type": "object"},
        "state": {"type": "object"}
      }
    },
    "object": {
      "type": "object",
      "required": ["path", "name", "active", "active_in_hierarchy", "layer", "keep_alive", "local", "world", "components"],
      "additionalProperties": false,
      "properties": {
        "path": {"$ref": "#/$defs/path"},
        "name": {"type": "string"},
        "active": {"type": "boolean"},
        "active_in_hierarchy": {"type": "boolean"},
        "layer": {"type": "integer", "minimum": 0, "maximum": 31},
        "keep_alive": {"type": "boolean"},
        "local": {"$ref": "#/$defs/placement"},
        "world": {"$ref": "#/$defs/placement"},
        "components": {"type": "array", "items": {"$ref": "#/$defs/component"}}
      }
    },
    "material": {
      "type": "object",
      "required": ["name", "shader", "colors"],
      "additionalProperties": false,
      "properties": {
        "name": {"type": "string"},
        "shader": {"type": ["string", "null"]},
        "colors": {"type": "object", "additionalProperties": {"$ref": "#/$defs/color"}}
      }
    },
    "mesh": {
      "type": "object",
      "required": ["name", "vertex_count", "index_count", "bounds"],
      "additionalProperties": false,
      "if": {"required": ["data_of"]},
      "then": {"properties": {"vertices": false, "normals": false, "uv": false, "submeshes": false}},
      "else": {"required": ["vertices", "normals", "uv", "submeshes"]},
      "properties": {
        "name": {"type": "string"},
        "data_of": {"type": "integer", "minimum": 0},
        "vertex_count": {"type": "integer", "minimum": 0},
        "index_count": {"type": "integer", "minimum": 0},
        "bounds": {
          "type": "object",
          "required": ["min", "max"],
          "additionalProperties": false,
          "properties": {"min": {"$ref": "#/$defs/vector"}, "max": {"$ref": "#/$defs/vector"}}
        },
        "vertices": {"type": "array", "items": {"$ref": "#/$defs/vector"}},
        "normals": {"type": "array", "items": {"$ref": "#/$defs/vector"}},
        "uv": {"type": "array", "items": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 2, "maxItems": 2}},
        "submeshes": {
          "type": "array",
          "items": {
            "type": "object",
            "required": ["index_count", "triangles"],
            "additionalProperties": false,
            "properties": {
              "index_count": {"type": "integer", "minimum": 0},
              "triangles": {"type": "array", "items": {"type": "array", "items": {"type": "integer", "minimum": 0}, "maxItems": 3}}
            }
          }
        }
      }
    }
  }
}
)JSON";
}

std::string trace_schema() {
    return R"JSON({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://korvex.invalid/schemas/trace.schema.json",
  "title": "Korvex trace record",
  "description": "One line of `korvex run --trace` (JSON Lines; docs/trace.md).",
  "type": "object",
  "required": ["frame", "time", "type"],
  "properties": {
    "frame": {"type": "integer", "minimum": 0},
    "time": {"type": "number", "minimum": 0},
    "type": {"enum": ["enter", "event", "transition", "line", "input", "log", "active", "destroy"]}
  },
  "allOf": [
    {"if": {"properties": {"type": {"const": "enter"}}}, "then": {"$ref": "#/$defs/enter"}},
    {"if": {"properties": {"type": {"const": "event"}}}, "then": {"$ref": "#/$defs/event"}},
    {"if": {"properties": {"type": {"const": "transition"}}}, "then": {"$ref": "#/$defs/transition"}},
    {"if": {"properties": {"type": {"const": "line"}}}, "then": {"$ref": "#/$defs/line"}},
    {"if": {"properties": {"type": {"const": "input"}}}, "then": {"$ref": "#/$defs/input"}},
    {"if": {"properties": {"type": {"const": "log"}}}, "then": {"$ref": "#/$defs/log"}},
    {"if": {"properties": {"type": {"const": "active"}}}, "then": {"$ref": "#/$defs/active"}},
    {"if": {"properties": {"type": {"const": "destroy"}}}, "then": {"$ref": "#/$defs/destroy"}}
  ],
  "$defs": {
    "vector": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 3, "maxItems": 3},
    "path": {"type": "string", "minLength": 1},
    "enter": {
      "required": ["object", "path", "machine", "state"],
      "properties": {"frame": true, "time": true, "type": true, "object": {"type": "string"}, "path": {"$ref": "#/$defs/path"},
                     "machine": {"type": "string"}, "state": {"type": "string"}},
      "additionalProperties": false
    },
    "event": {
      "required": ["object", "path", "machine", "state", "event", "outcome", "sender"],
      "properties": {"frame": true, "time": true, "type": true, "object": {"type": "string"}, "path": {"$ref": "#/$defs/path"},
                     "machine": {"type": "string"}, "state": {"type": "string"}, "event": {"type": "string"},
                     "outcome": {"enum": ["taken", "ignored", "superseded"]}, "sender": {"type": "string"},
                     "other": {"oneOf": [{"$ref": "#/$defs/path"}, {"type": "null"}]}},
      "additionalProperties": false
    },
    "transition": {
      "required": ["object", "path", "machine", "state", "event", "to"],
      "properties": {"frame": true, "time": true, "type": true, "object": {"type": "string"}, "path": {"$ref": "#/$defs/path"},
                     "machine": {"type": "string"}, "state": {"type": "string"}, "event": {"type": "string"},
                     "to": {"type": "string"}},
      "additionalProperties": false
    },
    "line": {
      "required": ["origin", "vector", "color", "duration"],
      "properties": {"frame": true, "time": true, "type": true, "origin": {"$ref": "#/$defs/vector"},
                     "vector": {"$ref": "#/$defs/vector"},
                     "color": {"type": "array", "items": {"type": ["number", "null"]}, "minItems": 4, "maxItems": 4},
                     "duration": {"type": ["number", "null"], "minimum": 0}},
      "additionalProperties": false
    },
    "input": {
      "minProperties": 4,
      "maxProperties": 4,
      "properties": {"frame": true, "time": true, "type": true,
                     "mouse": {"$ref": "#/$defs/vector"}, "press": {"type": "string"}, "release": {"type": "string"},
                     "key_down": {"type": "string"}, "key_up": {"type": "string"},
                     "mouse_down": {"type": "integer", "minimum": 0}, "mouse_up": {"type": "integer", "minimum": 0},
                     "pause": {"type": "boolean"}, "focus": {"type": "boolean"}, "quit": {"const": true},
                     "set": {"type": "object", "required": ["object", "path", "machine", "variable", "value"],
                             "properties": {"object": {"type": "string"}, "path": {"type": "string"},
                                            "machine": {"type": "string"}, "variable": {"type": "string"},
                                            "value": true},
                             "additionalProperties": false}},
      "additionalProperties": false
    },
    "log": {
      "required": ["level", "text", "sender"],
      "properties": {"frame": true, "time": true, "type": true,
                     "level": {"enum": ["info", "warning", "error", "exception"]}, "text": {"type": "string"},
                     "sender": {"type": "string"}},
      "additionalProperties": false
    },
    "active": {
      "required": ["object", "path", "active"],
      "properties": {"frame": true, "time": true, "type": true, "object": {"type": "string"}, "path": {"$ref": "#/$defs/path"},
                     "active": {"type": "boolean"}},
      "additionalProperties": false
    },
    "destroy": {
      "required": ["object", "path"],
      "properties": {"frame": true, "time": true, "type": true, "object": {"type": "string"}, "path": {"$ref": "#/$defs/path"}},
      "additionalProperties": false
    }
  }
}
)JSON";
}

}  // namespace korvex
