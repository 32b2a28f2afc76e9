// Where a test program finds its own source folder, the build folder and the installation folder.
// They are the build's absolute paths, kept out of the compile commands (each test program's
// build writes them into one small source of its own), so that another checkout of the tree
// reuses what the compiler cache holds from this one.
#pragma once
#include <string>

namespace pvn_test {
const std::string& test_dir();
const std::string& test_install_dir();
const std::string& binary_dir();
}  // namespace pvn_test

#define PVN_TEST_DIR (::pvn_test::test_dir())
#define PVN_TEST_INSTALL_DIR (::pvn_test::test_install_dir())
#define PVN_BINARY_DIR (::pvn_test::binary_dir())
