// How the model library reports a model file it could not load: the failure
// text on standard error, then the "Couldn't load the model <path>" box.
#pragma once

#include <string>

/// The box text for `path`, at most 199 characters: a long path keeps its end
/// and starts with "...".
std::string modelFailureMessage(const char* path);

/// Writes `failure` and a line end to standard error, then shows the box
/// (caption "Error") and returns once it is dismissed.
void reportModelFailure(const char* path, const char* failure);
