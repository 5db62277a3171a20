#pragma once

int Foo(int x);
