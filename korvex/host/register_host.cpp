#include "korvex/host/register_host.h"

#include "korvex/host/actions/add_to_float.h"
#include "korvex/host/actions/add_to_int.h"
#include "korvex/host/actions/animation/register_animation_actions.h"
#include "korvex/host/actions/arrays/register_array_actions.h"
#include "korvex/host/actions/call_method.h"
#include "korvex/host/actions/compare_bool.h"
#include "korvex/host/actions/compare_float.h"
#include "korvex/host/actions/compare_int.h"
#include "korvex/host/actions/compare_text.h"
#include "korvex/host/actions/convert/register_convert_actions.h"
#include "korvex/host/actions/delete_all_preferences.h"
#include "korvex/host/actions/delete_preference.h"
#include "korvex/host/actions/flow/register_flow_actions.h"
#include "korvex/host/actions/get_mouse_position.h"
#include "korvex/host/actions/get_preference.h"
#include "korvex/host/actions/object/register_object_actions.h"
#include "korvex/host/actions/has_preference.h"
#include "korvex/host/actions/math/register_math_actions.h"
#include "korvex/host/actions/physics/register_physics_actions.h"
#include "korvex/host/actions/read_button.h"
#include "korvex/host/actions/resize_array.h"
#include "korvex/host/actions/save_preferences.h"
#include "korvex/host/actions/send_event.h"
#include "korvex/host/actions/set_bool_value.h"
#include "korvex/host/actions/set_color_value.h"
#include "korvex/host/actions/set_float_value.h"
#include "korvex/host/actions/set_int_value.h"
#include "korvex/host/actions/set_label_text.h"
#include "korvex/host/actions/set_preference.h"
#include "korvex/host/actions/set_text_value.h"
#include "korvex/host/actions/set_vector_value.h"
#include "korvex/host/actions/text/register_text_actions.h"
#include "korvex/host/actions/transform/register_transform_actions.h"
#include "korvex/host/actions/wait.h"
#include "korvex/host/actions/watch_application.h"
#include "korvex/host/actions/write_log.h"
#include "korvex/host/animation/register_animation.h"
#include "korvex/host/particles/register_particles.h"
#include "korvex/host/physics/register_physics.h"
#include "korvex/host/render/register_render.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/ui/register_ui.h"

namespace korvex {

void register_host(Registry& registry) {
    registry.add_action<SetIntValue>("Variables", "Sets an int variable to a value, once or every frame.");
    registry.add_action<SetFloatValue>("Variables", "Sets a float variable to a value, once or every frame.");
    registry.add_action<SetBoolValue>("Variables", "Sets a bool variable to a value, once or every frame.");
    registry.add_action<SetTextValue>("Variables", "Sets a text variable to a value, once or every frame.");
    registry.add_action<SetVectorValue>("Variables", "Sets a vector variable to a value, once or every frame.");
    registry.add_action<SetColorValue>("Variables", "Sets a colour variable to a value, once or every frame.");
    registry.add_action<AddToInt>("Variables", "Adds an amount to an int variable, once or every frame.");
    registry.add_action<AddToFloat>("Variables",
                                    "Adds an amount (or an amount per second) to a float variable, once or every frame.");

    registry.add_action<ResizeArray>("Arrays", "Resizes an array variable and commits the change.");

    registry.add_action<CompareInt>("Logic", "Compares two ints and sends an equal, less or greater event.");
    registry.add_action<CompareFloat>("Logic",
                                      "Compares two floats within a tolerance and sends an equal, less or greater event.");
    registry.add_action<CompareText>("Logic", "Compares two texts and sends an equal or not-equal event.");
    registry.add_action<CompareBool>("Logic", "Tests a bool and sends a true or false event.");

    registry.add_action<SendEvent>("Events",
                                   "Sends an event to this machine, another object's machine or every machine, "
                                   "optionally after a delay.");
    registry.add_action<CallMethod>("Events",
                                    "Calls a method by name, with no argument or one text, on every component of an "
                                    "object that publishes it.");
    registry.add_action<ReadButton>("Input",
                                    "Reads whether a declared button is held, pressed or released this frame, into a "
                                    "bool and as an event.");
    registry.add_action<GetMousePosition>("Input", "Reads the mouse position in screen pixels, once or every frame.");
    registry.add_action<WatchApplication>("Input",
                                          "Stores whether the application is paused and focused, and sends an event "
                                          "each time that changes.");
    registry.add_action<Wait>("Time", "Waits a number of seconds of frame time, then sends an event and finishes.");
    registry.add_action<SetPreference>("PlayerPrefs",
                                       "Writes a text, int or float value under a key of the plain or checked store.");
    registry.add_action<GetPreference>(
        "PlayerPrefs", "Reads a key of the plain or checked store into a variable, or a default when missing.");
    registry.add_action<HasPreference>("PlayerPrefs", "Tests whether a key of the plain or checked store holds a value.");
    registry.add_action<DeletePreference>("PlayerPrefs", "Deletes a key of the plain or checked store.");
    registry.add_action<DeleteAllPreferences>("PlayerPrefs", "Deletes every key of the plain or checked store.");
    registry.add_action<SavePreferences>("PlayerPrefs", "Makes every change to both preference stores durable.");
    registry.add_action<SetLabelText>("UI", "Sets the text of an object's TextLabel, once or every frame.");
    registry.add_action<WriteLog>("Debug", "Writes a line at info, warning or error level into the action log.");

    register_text_actions(registry);
    register_array_actions(registry);
    register_transform_actions(registry);
    register_flow_actions(registry);
    register_object_actions(registry);
    register_animation_actions(registry);
    register_convert_actions(registry);
    register_math_actions(registry);
    register_physics_actions(registry);

    register_physics(registry);
    register_render(registry);
    register_particles(registry);
    register_ui(registry);
    register_animation(registry);
}

}  // namespace korvex
