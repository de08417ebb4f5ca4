// The counting operator new of the tests that check what the engine allocates.
#include "CountingNew.h"
