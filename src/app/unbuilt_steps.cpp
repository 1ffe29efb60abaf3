#include "app/quorvane_main.h"

// Steps that are not built yet show nothing and return. A step's own folder defines its
// driver once it is built, and its stub here goes.

void QuorvaneMain::displayStep() {}

void QuorvaneMain::plotFileStep() {}

void QuorvaneMain::compareStep() {}

void QuorvaneMain::settingsStep() {}
