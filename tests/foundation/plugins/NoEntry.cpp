// A shared library without the component entry: the loader must skip it.
extern "C" int tvk_test_no_entry() { return 1; }
