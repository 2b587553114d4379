/*
 * Declares the text as a field that points straight at text_.
 */
#include "korvex/host/ui/text_input_field.h"

namespace korvex {

void TextInputField::describe(Fields& fields) { fields.add("text", text_, {.help = "the field's current text"}); }

}  // namespace korvex
