/*
 * Holds a borrowed observer, which must stay alive until another SetObserver call replaces it.
 */
#include "forms/observer.h"

namespace forms {

namespace {
Observer silent;
Observer* current = &silent;
}  // namespace

void SetObserver(Observer* observer) { current = observer ? observer : &silent; }

Observer& CurrentObserver() { return *current; }

}  // namespace forms
