// A stand-in for an SDL2 older than the game needs: it has every function
// by name but tells version 2.0.3.
#include <SDL_version.h>

extern "C" void SDL_GetVersion(SDL_version* version) { *version = SDL_version{2, 0, 3}; }
