#include "korvex/host/values/fields.h"

#include <string>

namespace korvex {

std::string describe_shape(const FieldInfo& field) {
    struct Visitor {
        const FieldInfo& f;
        std::string operator()(TextParam*) const { return "text"; }
        std::string operator()(IntParam*) const { return "int"; }
        std::string operator()(FloatParam*) const { return "float"; }
        std::string operator()(BoolParam*) const { return "bool"; }
        std::string operator()(VectorParam*) const { return "vector"; }
        std::string operator()(ColorParam*) const { return "color"; }
        std::string operator()(GameObjectParam*) const { return "game_object"; }
        std::string operator()(ObjectParam*) const { return "object"; }
        std::string operator()(MaterialParam*) const { return "material"; }
        std::string operator()(EnumParam*) const {
            return f.enum_type ? "enum " + f.enum_type->name : std::string("enum");
        }
        std::string operator()(ArrayParam*) const {
            return f.any_element ? std::string("array") : std::string(kind_name(f.array_element)) + "[]";
        }
        std::string operator()(EventParam*) const { return "event"; }
        std::string operator()(OwnerParam*) const { return "owner_or_game_object"; }
        std::string operator()(std::vector<TextParam>*) const { return "list of text"; }
        std::string operator()(std::vector<IntParam>*) const { return "list of int"; }
        std::string operator()(std::vector<FloatParam>*) const { return "list of float"; }
        std::string operator()(std::vector<GameObjectParam>*) const { return "list of game_object"; }
        std::string operator()(std::vector<EventParam>*) const { return "list of event"; }
        std::string operator()(Text*) const { return "text constant"; }
        std::string operator()(int*) const { return "int constant"; }
        std::string operator()(float*) const { return "float constant"; }
        std::string operator()(bool*) const { return "bool constant"; }
        std::string operator()(Vector3*) const { return "vector constant"; }
        std::string operator()(Color*) const { return "color constant"; }
        std::string operator()(ObjectRef*) const { return "game_object constant"; }
        std::string operator()(MaterialRef*) const { return "material constant"; }
        std::string operator()(EnumField) const {
            return "enum " + (f.enum_type ? f.enum_type->name : std::string()) + " constant";
        }
        std::string operator()(std::vector<Text>*) const { return "list of text constants"; }
        std::string operator()(std::vector<int>*) const { return "list of int constants"; }
        std::string operator()(std::vector<float>*) const { return "list of float constants"; }
        std::string operator()(std::vector<ObjectRef>*) const { return "list of game_object constants"; }
        std::string operator()(std::vector<Vector3>*) const { return "list of vector constants"; }
    };
    return std::visit(Visitor{field}, field.target);
}

}  // namespace korvex
