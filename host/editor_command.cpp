// Placeholder until the editor can be opened headless and drawn to a file.
#include <ostream>

#include "host/commands.h"

int runEditorCommand(const CommandArgs& /*args*/, std::ostream& /*out*/, std::ostream& err) {
  err << "vsthost: the editor command is not available in this build\n";
  return kExitFailure;
}
