/*
 * Keeps the installed window opener in one global pointer, null until set.
 */
#include "common/opener.h"

namespace salon {

namespace {
WindowOpener *g_opener = nullptr;
}

WindowOpener *windowOpener() { return g_opener; }
void setWindowOpener(WindowOpener *opener) { g_opener = opener; }

} // namespace salon
