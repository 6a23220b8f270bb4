// Must not compile: the rules' include path does not reach Qt.
#include <QString>

#include "rules/scoring.h"
