// Must not compile: SDL's headers are the sound layer's own.
#include <SDL.h>

#include "game/form1.h"
