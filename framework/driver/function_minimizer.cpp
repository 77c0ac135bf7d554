#include "framework/driver/function_minimizer.h"

function_minimizer::function_minimizer(model_interface& model, const command_line& command)
    : model_(model), command_(command) {}
