#include "b/b.h"

int Bar() { return Foo(1); }
