// The main of the rules tests, which run without a Qt application object. That object is what
// takes the process locale from the environment, so take it here: the suite's es_CL.UTF-8 run
// must reach the rules too.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
