#pragma once
// One QCoreApplication for the whole test program, made before the first test runs.

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvane::test {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "platform_tests";
            static char* argv[] = {name, nullptr};
            app_ = new QCoreApplication(argc, argv);
        }
    }

private:
    QCoreApplication* app_ = nullptr;
};

} // namespace halvane::test
