#include "dialogue/integration_run.h"

void integrationRun(Console& console, DialogueState& s) {
  (void)s;
  console.waitKey();
}
