#pragma once

#include "app/effects/async/async_action.h"

namespace tavrel {

// "Save Diagnostic Logs": asks where to save a zip of the log files, writes it under "Saving log
// files" and says "Log files saved". A cancelled panel does nothing; a failed export closes the
// dialog and says nothing more (the failure is logged).
AsyncAction saveDiagnosticLogs();

} // namespace tavrel
