// Carries the precompiled header the test targets share; built, never run.
int main()
{
    return 0;
}
