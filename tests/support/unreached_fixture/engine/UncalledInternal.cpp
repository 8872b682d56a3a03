// Built on its own (check.py asks for it), never into the program: functions of internal linkage
// that nothing calls, which the compiler never emits and the check therefore cannot see, beside
// one that is called. The compile must fail on each uncalled one, and on nothing else.
static int uncalledStatic (int x)
{
    return x + 1;
}

namespace
{
int uncalledInAnonymousNamespace (int x)
{
    return x - 1;
}

int calledInAnonymousNamespace (int x)
{
    return x * 2;
}
} // namespace

int callsOneInternal (int x)
{
    return calledInAnonymousNamespace (x);
}
