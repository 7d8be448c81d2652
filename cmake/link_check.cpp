// The link check of a library (marlenby_check_links in CMakeLists.txt): every object of the
// library is linked in; nothing runs.
int main()
{
    return 0;
}
