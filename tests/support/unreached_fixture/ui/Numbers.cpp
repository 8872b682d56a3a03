// A second Numbers.cpp, in another folder: nothing calls what it defines, so no link takes it.
#include "ui/Numbers.h"

int deadNumber (int x)
{
    return x * 5 - 2;
}
