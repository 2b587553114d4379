#pragma once
// An object's path: the names from the root down, joined by '/', as in "Root/Arm/Hand". Where
// siblings (or roots) share a name, the first keeps the plain name and each later one gets its
// index among them: "Root/Kid", "Root/Kid[1]", "Root/Kid[2]". The trace, the log and the dump name
// objects this way.

#include <string>
#include <string_view>

namespace korvex {

class GameObject;

/// The path of one object (walks its ancestors and their siblings; ObjectPaths in inspect/ for many).
std::string object_path(const GameObject& object);

/// `name`, or `name[index]` for the index-th later sibling of that name.
std::string object_path_step(std::string_view name, std::size_t index);

}  // namespace korvex
